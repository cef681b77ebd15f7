#!/usr/bin/env python3
"""Writes performance.md from the raw output of scripts/benchmark-report.

    make_report.py RAW_FOLDER OUTPUT_FOLDER PROFILE_SIZE PROFILED_LOOKUPS

RAW_FOLDER holds benchmark-results.json (Google Benchmark; with repetitions, medians are used)
and, for each of service and raw, callgrind-SIDE-tree.txt (callgrind_annotate --tree=calling
--inclusive=yes) and callgrind-SIDE-self.txt (callgrind_annotate --inclusive=no) of
PROFILED_LOOKUPS lookups on the indexed library of PROFILE_SIZE components.
"""

import json
import os
import re
import sys

INDEX = {"indexed": "(Id, Version)", "plain": "none"}
UNITS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}  # to microseconds
# Callgrind's lines: "83,454 (15.5%)  [*>] file:function (200x) [object]".
LINE = re.compile(r"^\s*([\d,]+) \([^)]*\)\s+([*>]?)\s*([^:]*):(.*?)(?: \(([\d,]+)x\))?(?: \[(.*)\])?\s*$")
LIBRARIES = [("libsqlite3", "SQLite"), ("libqsqlite", "Qt's SQLite driver plugin"),
             ("Sql.so", "Qt Sql"), ("Core.so", "Qt Core"),
             ("Qorv.ZemvoLocalDbService", "the service"), ("zemvo_benchmarks", "the benchmark's loop"),
             ("libstdc++", "the C++ library"), ("libc.so", "the C library"), ("ld-linux", "the loader")]


def counters(path):
    """The counters of each case by name: the median of repetitions, else the one run."""
    found = {}
    for entry in json.load(open(path))["benchmarks"]:
        if entry.get("aggregate_name") == "median" or (
                entry.get("run_type") == "iteration" and entry["run_name"] not in found):
            found[entry["run_name"]] = entry
    return found


def calls(path):
    """Each function's callees with their inclusive counts, from callgrind_annotate's tree."""
    tree, current = {}, None
    for line in open(path):
        match = LINE.match(line)
        if not match:
            continue
        count, mark, function, obj = int(match[1].replace(",", "")), match[2], match[4], match[6]
        # A function comes once per source file its lines are from (the inlined ones): the
        # first, its own, holds the others.
        if mark == "*":
            current = tree.setdefault(function, {"count": count, "calls": {}})
        elif mark == ">" and current is not None:
            known = current["calls"].get(function, (0, obj))
            current["calls"][function] = (max(count, known[0]), obj)
    return tree


def by_library(path):
    """Instructions executed in each library, from the functions' own counts."""
    counts, objects = [], {}
    for line in open(path):
        match = LINE.match(line)
        if match and not match[2]:
            counts.append((int(match[1].replace(",", "")), match[4]))
            if match[6]:
                objects.setdefault(match[4], match[6])
    totals = {}
    for count, function in counts:
        # Lines inlined from a header come without the library: their function's.
        obj = objects.get(function, "")
        name = next((label for key, label in LIBRARIES if key in obj), "other")
        totals[name] = totals.get(name, 0) + count
    return totals


def short(function):
    """A function's name without its parameters, and without our namespace's prefix."""
    depth, name = 0, ""
    for char in function.replace("(anonymous namespace)::", ""):
        depth += char == "("
        if depth == 0:
            name += char
        depth -= char == ")"
    wide = "std::__cxx11::basic_string<wchar_t, std::char_traits<wchar_t>, std::allocator<wchar_t> >"
    return name.replace(wide, "std::wstring").removesuffix(" const")


def ours(obj, function):
    return "Qorv.ZemvoLocalDbService" in (obj or "") and function.startswith(("qorv::", "(anonymous"))


def walk(tree, function, per, rows, depth=0, seen=()):
    """Rows of (depth, name, instructions per lookup) below the function: our own functions
    opened up, the calls into Qt and the libraries as they are."""
    node = tree.get(function)
    if not node or function in seen:
        return
    small = 0
    for callee, (count, obj) in sorted(node["calls"].items(), key=lambda c: -c[1][0]):
        if count / per < node["count"] / per * 0.005:
            small += count
            continue
        rows.append((depth, short(callee), count / per, ours(obj, callee)))
        if ours(obj, callee):
            walk(tree, callee, per, rows, depth + 1, seen + (function,))
    if small:
        rows.append((depth, "every other call", small / per, False))


def fmt(us):
    if us is None:
        return "–"
    return f"{us / 1000:.2f} ms" if us >= 1000 else f"{us:.0f} µs" if us >= 10 else f"{us:.2f} µs"


def num(value):
    return "–" if value is None else f"{value:,.0f}"


def row(*cells):
    return "| " + " | ".join(str(c) for c in cells) + " |"


def head(align, *columns):
    return row(*columns) + "\n|" + "".join("---|" if a == "l" else "---:|" for a in align)


def met(ok):
    return "met" if ok else "**not met**"


def main():
    raw, out, profile_size, lookups = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    results = json.load(open(os.path.join(raw, "benchmark-results.json")))
    cases = counters(os.path.join(raw, "benchmark-results.json"))
    named = lambda prefix: next((c for n, c in sorted(cases.items()) if n.startswith(prefix)), {})
    pair = lambda n, index="indexed": cases.get(f"ServiceAgainstRaw/{n}/{index}", {})
    sizes = sorted({int(n.split("/")[1]) for n in cases if n.startswith("ServiceAgainstRaw/")})
    target = 100000 if 100000 in sizes else sizes[len(sizes) // 2]
    tree = {side: calls(os.path.join(raw, f"callgrind-{side}-tree.txt")) for side in ("service", "raw")}
    libraries = {side: by_library(os.path.join(raw, f"callgrind-{side}-self.txt"))
                 for side in ("service", "raw")}
    total = {side: sum(libraries[side].values()) / lookups for side in libraries}
    notes = open(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                              "performance-notes.md")).read().rstrip()

    lines = []
    w = lines.append
    context = results["context"]
    load = context.get("load_avg")
    w("# Performance\n")
    w("Generated by `scripts/benchmark-report`; do not edit by hand. The script rebuilds the "
      "benchmark program, runs it and callgrind again and rewrites this page; the "
      "raw output (Google Benchmark's JSON, the callgrind listings) stays in `build-bench/report`.\n")
    w(f"Machine: {context.get('num_cpus')} CPUs at {context.get('mhz_per_cpu')} MHz, run on "
      f"{context.get('date')}" + (f", load average {load[0]:.1f} at the start" if load else "")
      + ". Libraries of N components at three versions each (3 N rows), with the index a host "
      "creates on (`Id`, `Version`) and without any index; their files are in the page cache. "
      "Every figure is of `qorv::ZemvoLocalDbService` itself, called as a host calls it.\n")
    w("The machine is shared with other builds, so the ratios come from **alternating pairs**: "
      "each turn makes the lookup of one component by the service and by raw SQLite, each first "
      "in turn, and the ratio divides their summed times, so the load of the moment weighs on "
      "both alike. Times are medians of five repetitions. **Instructions** come from callgrind "
      f"over {lookups:,} lookups (start-up and the first lookup not counted); they are the same "
      "for the same build under any load, and do not count the kernel's time.\n")

    w("## Goals\n")
    w(head("lll", "goal", "measured", ""))
    same = pair(target).get("ratio_same_calls")
    if same:
        w(row(f"`GetComponentOfMaxVersion` at most 1.30 times raw SQLite making the same calls, "
              f"N = {target:,}, indexed",
              f"**{same:.2f}** (alternating pairs; {total['service'] / total['raw']:.2f} in "
              f"instructions at N = {profile_size:,}); {pair(target)['ratio_plain_path']:.2f} "
              "against raw SQLite opening the plain path", met(same <= 1.30)))
        uri = pair(target).get("ratio_uri_open")
        w(row(f"the open by a URI that never creates the file at most a few percent (1.05 times) "
              f"dearer than by the plain path, raw SQLite, N = {target:,}, indexed",
              f"**{uri:.2f}** (alternating pairs)", met(uri <= 1.05)))
    growth = cases.get(f"GrowthPairs/{sizes[0]}/{sizes[-1]}", {})
    if growth:
        w(row(f"its time at N = {sizes[-1]:,} at most 1.3 times its time at N = {sizes[0]:,}, "
              "indexed", f"**{growth['growth_service']:.2f}** (alternating pairs; raw SQLite "
              f"making the same calls {growth['growth_raw_same_calls']:.2f})",
              met(growth["growth_service"] <= 1.3)))
    memory = named("MemoryOverLookups")
    marks = sorted((int(k.rsplit("_", 1)[1]), v) for k, v in memory.items()
                   if k.startswith("rss_kb_after_"))
    if len(marks) > 1:
        w(row(f"resident memory flat over {marks[-1][0]:,} lookups on one key (at most 1 MiB "
              f"more after the last than after the first {marks[0][0]:,})",
              f"{marks[0][1] / 1024:.1f} MiB → {marks[-1][1] / 1024:.1f} MiB",
              met(marks[-1][1] - marks[0][1] <= 1024)))
    # In the order they ran: each count of threads after the smaller one, with each kind.
    churn = [(n, c) for n, c in cases.items() if n.startswith("ThreadChurn/")]
    if churn:
        kept = max(c["connections_after"] - c["connections_before"] for _, c in churn)
        found = all(c["found"] == c["threads"] for _, c in churn)
        counts = sorted({c["threads"] for _, c in churn})
        after = {(n.split("/")[1], c["threads"]): c["rss_kb_after"] for n, c in churn}
        grown = max(after[(kind, counts[-1])] - after[(kind, counts[0])]
                    for kind, _ in after)
        w(row(f"{int(counts[-1]):,} short-lived threads, one lookup each: every lookup finds, "
              "no connection is left behind, resident memory at most 1 MiB above what it was "
              f"after {int(counts[0]):,}",
              f"{'all found' if found else '**not all found**'}; {kept:+.0f} connections; "
              f"{grown / 1024:+.1f} MiB (see [below](#threads-that-come-and-go))",
              met(found and kept <= 0 and grown <= 1024)))
    program = named("ProgramFoundAgainstNotFound/")
    if program:
        w(row("`zemvo-localdb component` for an id the library does not hold at most 2 times for "
              f"one it holds, N = {int(program['run_name'].split('/')[1]):,}, indexed",
              f"**{program['ratio_not_found']:.2f}** (alternating pairs of fresh processes; see "
              "[below](#the-programs-answers))", met(program["ratio_not_found"] <= 2)))
    w("")

    w("## Lookup against raw SQLite\n")
    w("`ServiceAgainstRaw`: `GetComponentOfMaxVersion` against the sqlite3 C library making the "
      "calls the lookup makes (`benchmarks/RawLookup.cpp`): open by the URI the service's "
      "connections name the file with (`mode=rw`, never creating it), prepare, bind, step, read "
      "the five columns, finalize, close, with the query text of the service's own definition; "
      "and against raw SQLite making those calls with an open of the plain path, which may "
      "create the file. Every turn checks that the service read raw SQLite's row.\n")
    w(head("rlrrrrrr", "N", "index", "service", "raw, same calls", "raw, plain path",
           "÷ same calls", "÷ plain path", "URI ÷ plain path"))
    for n in sizes:
        for index in INDEX:
            p = pair(n, index)
            if p:
                w(row(f"{n:,}", INDEX[index], fmt(p["service_us"]), fmt(p["raw_same_calls_us"]),
                      fmt(p["raw_plain_path_us"]), f"{p['ratio_same_calls']:.2f}",
                      f"{p['ratio_plain_path']:.2f}", f"{p['ratio_uri_open']:.2f}"))
    w("")
    if growth:
        w(f"**Growth.** `GrowthPairs` alternates lookups on the indexed libraries of {sizes[0]:,} "
          f"and {sizes[-1]:,} components: {fmt(growth['service_small_us'])} against "
          f"{fmt(growth['service_large_us'])}; the table's rows of each size come from separate "
          "runs.\n")

    w("## Where a lookup's instructions go\n")
    w(f"On the indexed library of {profile_size:,} components, per lookup. The calls "
      "`GetComponentOfMaxVersion` makes, the service's own functions opened up (inclusive "
      "counts; functions the compiler inlined count in their caller):\n")
    w(head("lr", "call", "instructions"))
    rows = []
    root = next((f for f in tree["service"]
                 if short(f) == "qorv::ZemvoLocalDbService::GetComponentOfMaxVersion"), None)
    if root:
        w(row("**`GetComponentOfMaxVersion`**", num(tree["service"][root]["count"] / lookups)))
        walk(tree["service"], root, lookups, rows)
    for depth, name, count, own in rows:
        w(row("&nbsp;&nbsp;" * (depth + 1) + (f"**`{name}`**" if own else f"`{name}`"), num(count)))
    w("")
    w("By the library the instructions run in, against raw SQLite making the same calls:\n")
    w(head("lrr", "library", "the service", "raw SQLite"))
    for _, label in LIBRARIES + [(None, "other")]:
        service, plain = libraries["service"].get(label), libraries["raw"].get(label)
        if service or plain:
            w(row(label, num(service and service / lookups), num(plain and plain / lookups)))
    w(row("**all**", num(total["service"]), num(total["raw"])))
    w("")

    if churn:
        w("## Threads that come and go\n")
        w("Threads that each look one component of one shared key up and end, eight alive at a "
          "time, after the benchmark's own thread looked the key up first (so none of them owns "
          "its connection); `std::thread` joined, `QThread` waited for. Connections are those "
          "in `QSqlDatabase::connectionNames()`, counted again once the last thread ended, "
          "the benchmark's libraries' own among them. The cases ran in this order, so each "
          "one's memory starts where the one before left it.\n")
        w(head("lrrrrrrr", "threads", "count", "found", "wall time ÷ threads", "connections before",
               "after", "resident memory before", "after"))
        for name, c in churn:
            per_thread = c["real_time"] * UNITS[c["time_unit"]] / c["threads"]
            w(row(f"`{name.split('/')[1]}`", f"{int(c['threads']):,}", f"{int(c['found']):,}",
                  fmt(per_thread), int(c["connections_before"]), int(c["connections_after"]),
                  f"{c['rss_kb_before'] / 1024:.1f} MiB", f"{c['rss_kb_after'] / 1024:.1f} MiB"))
        w("")

    if program:
        w("## The program's answers\n")
        w(f"`zemvo-localdb component KEY ID`, the program as built, on the indexed library of "
          f"{int(program['run_name'].split('/')[1]):,} components: each answer a fresh process, "
          "timed from its start to its exit, an id the library holds and one it does not taking "
          "turns.\n")
        w(head("lr", "answer", "whole process"))
        w(row("found (exit status 0)", fmt(program["found_us"])))
        w(row("not found (exit status 1)", fmt(program["not_found_us"])))
        w(row("not found ÷ found", f"**{program['ratio_not_found']:.2f}**"))
        w("")

    if marks:
        w("## Memory over many lookups on one key\n")
        w(head("rr", "lookups", "resident memory"))
        for count, kb in marks:
            w(row(f"{count:,}", f"{kb / 1024:.1f} MiB"))
        w(row("the process's peak, the cases run before included",
              f"{memory['peak_rss_kb'] / 1024:.1f} MiB"))
        w("")
    w(notes + "\n")
    with open(os.path.join(out, "performance.md"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
