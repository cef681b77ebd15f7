#!/usr/bin/env python3
"""Writes performance.md and lookup-time.png from the raw output of scripts/benchmark-report.

    make_report.py RAW_FOLDER OUTPUT_FOLDER PROFILED_TURNS

RAW_FOLDER holds benchmark-results.json (Google Benchmark, with repetitions: medians are
used), lookup-steps.json (the step tables), lookup-steps-callgrind.txt (callgrind_annotate
--inclusive=yes of the step tables' measured turns, PROFILED_TURNS of them), cold-start.json
(cold_start.py) and cold-{service,qt-steps,raw-steps}-callgrind.txt (the first lookup of a
fresh process). The chart is drawn by gnuplot.
"""

import json
import os
import statistics
import subprocess
import sys


def medians(results):
    """Median real time per call in microseconds, and the counters, by benchmark name."""
    times, counters, plain = {}, {}, {}
    for entry in results["benchmarks"]:
        name = entry["run_name"]
        unit = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[entry.get("time_unit", "ns")]
        if entry.get("aggregate_name") == "median":
            times[name] = entry["real_time"] * unit
            counters[name] = entry
        elif entry.get("run_type") == "iteration":
            plain.setdefault(name, []).append(entry["real_time"] * unit)
            counters.setdefault(name, entry)
    for name, values in plain.items():
        if name not in times:
            times[name] = statistics.median(values)
    return times, counters


def read_profile(path):
    """Inclusive instruction counts by function name (with its parameters), from
    callgrind_annotate --inclusive=yes."""
    costs = {}
    if not os.path.exists(path):
        return costs
    with open(path) as f:
        for line in f:
            parts = line.split(None, 2)
            if len(parts) < 3 or not parts[0].replace(",", "").isdigit():
                continue
            count = int(parts[0].replace(",", ""))
            symbol = parts[2]
            symbol = symbol.split(":", 1)[1] if ":" in symbol.split("(", 1)[0] else symbol
            symbol = symbol.rsplit(" [", 1)[0].strip()
            costs[symbol] = max(count, costs.get(symbol, 0))
    return costs


def cost(costs, function):
    """The count of the function whose name (before its parameters) is the one given."""
    found = [c for symbol, c in costs.items() if symbol.split("(", 1)[0] == function]
    return max(found) if found else None


def fmt(us):
    if us is None:
        return "–"
    if us >= 1000:
        return f"{us / 1000:.2f} ms"
    if us >= 10:
        return f"{us:.0f} µs"
    return f"{us:.2f} µs"


def fmt_count(count):
    return "–" if count is None else f"{count:,.0f}"


def ratio(a, b):
    return f"{a / b:.2f}" if a and b else "–"


def met(ok):
    return "met" if ok else "**not met**"


def row(*cells):
    """A table's row."""
    return "| " + " | ".join(cells) + " |"


def head(align, *columns):
    """A table's heading: one column for each letter of align, l to the left, r to the right."""
    return row(*columns) + "\n|" + "".join("---|" if a == "l" else "---:|" for a in align)


def step_row(label, us, instr, raw_label, raw_us, raw_instr, *more):
    """A row of a step table: a step and its raw counterpart, each with its time and
    instructions."""
    return row(label, fmt(us), fmt_count(instr), raw_label, fmt(raw_us), fmt_count(raw_instr),
               *more)


INDEX = {"indexed": "(Id, Version)", "plain": "none"}


def main():
    raw, out_folder, profiled_turns = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(os.path.join(raw, "benchmark-results.json")) as f:
        results = json.load(f)
    with open(os.path.join(raw, "lookup-steps.json")) as f:
        steps = json.load(f)
    with open(os.path.join(raw, "cold-start.json")) as f:
        cold = json.load(f)
    profile = read_profile(os.path.join(raw, "lookup-steps-callgrind.txt"))
    cold_profiles = {name: read_profile(os.path.join(raw, f"cold-{name}-callgrind.txt"))
                     for name in ("service", "qt-steps", "raw-steps")}
    times, counters = medians(results)
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                           "performance-notes.md")) as f:
        notes = f.read().rstrip()

    per_turn = lambda function: (None if cost(profile, function) is None
                                 else cost(profile, function) / profiled_turns)
    # Instructions per turn of each step, 0 for a step without a function of its own.
    per_step = lambda table, key: [per_turn(s[key]) if s[key] else 0 for s in table["steps"]]
    # The counters of the one benchmark whose name begins so.
    named = lambda prefix: next((c for name, c in counters.items() if name.startswith(prefix)),
                                {})
    sizes = sorted({int(name.split("/")[1]) for name in times
                    if name.startswith("GetComponentOfMaxVersion/")})
    target_n = 100000 if 100000 in sizes else sizes[len(sizes) // 2]
    pair = lambda n, index="indexed": counters.get(f"ServiceAgainstRaw/{n}/{index}", {})
    lookup = steps["lookup"]
    stamp = steps["time_stamp"]

    # Instructions per lookup, from the profile of the step tables' turns.
    service_instr = per_turn("qorv::ZemvoLocalDbService::GetComponentOfMaxVersion")
    replay_instr = per_step(lookup, "function")
    raw_instr = per_step(lookup, "raw_function")
    have_profile = service_instr is not None and None not in replay_instr + raw_instr
    # The headline's raw side is SQLite's calls; the file check is the first row.
    raw_same_calls_instr = sum(raw_instr[1:]) if have_profile else None

    context = results["context"]
    lines = []
    w = lines.append
    w("# Performance")
    w("")
    w("Generated by `scripts/benchmark-report`; do not edit by hand. The script rebuilds the "
      "programs, runs everything below again and rewrites this page and its chart; its raw "
      "output (Google Benchmark's JSON, the step and cold-start figures, the callgrind "
      "listings) stays in `build-bench/report`.")
    w("")
    load = context.get("load_avg")
    w(f"Machine: {context.get('num_cpus')} CPUs at {context.get('mhz_per_cpu')} MHz, "
      f"run on {context.get('date')}"
      + (f", load average {load[0]:.1f} at the start" if load else "") + ". "
      "Libraries of N components at three versions each (3 N rows), with the index a host "
      "creates on (`Id`, `Version`) and without any index; their files are in the page cache.")
    w("")
    w("## How the figures were taken")
    w("")
    w("The machine is shared with other builds, so no figure here rests on one stretch of "
      "time alone:")
    w("")
    w("- **Ratios from alternating pairs.** `ServiceAgainstRaw` makes, for each component, the "
      "service's lookup, raw SQLite making the same calls and raw SQLite with one open, each "
      "first in turn, and divides their summed times; the load of the moment weighs on all "
      "three alike. The step tables and the time stamp pair take turns the same way. These "
      "ratios are the ones the goals go by.")
    w("- **Instructions from callgrind.** The step tables' turns run again under callgrind, "
      f"{profiled_turns:,} of them, counting only those turns (not start-up, not warm-up); "
      "instruction counts come out the same for the same build and input under any load. "
      "They do not count time in the kernel (system calls, page faults).")
    w("- **Medians.** Times per call are medians: of Google Benchmark's five repetitions, "
      "and of every turn's time per step in the step tables.")
    w("- **Fresh processes.** The cold first lookup is a new process each time, "
      f"{len(cold['runs']['service'])} rounds of each kind taking turns; medians again. So is "
      "each answer of the program `zemvo-localdb` (found and not found taking turns).")
    w("")

    # Goals.
    ratio_same = pair(target_n).get("ratio_same_calls")
    ratio_one = pair(target_n).get("ratio_one_open")
    growth = None
    if len(sizes) > 1:
        first = times.get(f"GetComponentOfMaxVersion/{sizes[0]}/indexed")
        last = times.get(f"GetComponentOfMaxVersion/{sizes[-1]}/indexed")
        growth = last / first if first and last else None
    memory = named("MemoryOverLookups")
    program = named("ProgramFoundAgainstNotFound/")
    checkpoints = []
    if memory:
        checkpoints = sorted((int(k.rsplit("_", 1)[1]), v) for k, v in memory.items()
                             if k.startswith("rss_kb_after_"))
    runs = cold["runs"]
    med = lambda kind, field: statistics.median(r[field] for r in runs[kind])
    w("## Goals")
    w("")
    w(head("lll", "goal", "measured", ""))
    if ratio_same:
        instr_note = (f"; {service_instr / raw_same_calls_instr:.2f} in instructions"
                      if have_profile else "")
        w(f"| `GetComponentOfMaxVersion` at most 1.30 times raw SQLite making the same calls, "
          f"N = {target_n:,}, indexed | **{ratio_same:.2f}** (alternating pairs{instr_note}); "
          f"{ratio_one:.2f} against one raw open | {met(ratio_same <= 1.30)} |")
    growth_pair = counters.get(f"GrowthPairs/{sizes[0]}/{sizes[-1]}", {})
    if growth_pair.get("growth_service"):
        paired_growth = growth_pair["growth_service"]
        w(f"| its time at N = {sizes[-1]:,} at most 1.3 times its time at N = {sizes[0]:,}, "
          f"indexed | **{paired_growth:.2f}** (alternating pairs; raw SQLite making the same "
          f"calls {growth_pair['growth_raw_same_calls']:.2f})"
          + (f"; {growth:.2f} from separate runs" if growth else "")
          + f" | {met(paired_growth <= 1.3)} |")
    if len(checkpoints) > 1:
        first_kb, last_kb = checkpoints[0][1], checkpoints[-1][1]
        w(f"| resident memory flat over {checkpoints[-1][0]:,} lookups on one key (at most "
          f"1 MiB more after the last than after the first {checkpoints[0][0]:,}) | "
          f"{first_kb / 1024:.1f} MiB → {last_kb / 1024:.1f} MiB | "
          f"{met(last_kb - first_kb <= 1024)} |")
    w(f"| the cold first lookup measured against raw SQLite's, and explained | "
      f"{fmt(med('service', 'first_us'))} against {fmt(med('raw_steps', 'first_us'))} "
      f"(see [below](#the-first-lookup-of-a-fresh-process)) | measured |")
    if program.get("ratio_not_found"):
        not_found_ratio = program["ratio_not_found"]
        w(f"| `zemvo-localdb component` for an id the library does not hold at most 2 times "
          f"for one it holds, N = {int(program['run_name'].split('/')[1]):,}, indexed | "
          f"**{not_found_ratio:.2f}** (alternating pairs of fresh processes; see "
          f"[below](#the-programs-answers)) | {met(not_found_ratio <= 2)} |")
    w("")

    w("## Lookup against raw SQLite")
    w("")
    w("- `RawSameCalls`: the sqlite3 C library making the calls the service's lookup makes: "
      "open, close, open, prepare, bind, step, read the five columns, finalize, close. The "
      "lookup must make them: `QSqlDatabase::database(key, true)` opens the key's connection "
      "and `open()`, which Qt's SQLite driver carries out by closing it and opening it again, "
      "opens it a second time. This is the baseline of the goal.")
    w("- `RawOpenQueryClose`: the same with one open, the least one lookup can do.")
    w("- `RawPersistentStatement`: one connection and one prepared statement for all lookups.")
    w("- The raw cases open with `SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE` and the same "
      "query text, taken from the library's own definition.")
    w("")
    cases = ("GetComponentOfMaxVersion", "RawSameCalls", "RawOpenQueryClose",
             "RawPersistentStatement")
    table_cases = cases[:1] + ("IsComponentSyncable",) + cases[1:]
    w(head("rlrrrrrrr", "N", "index", *table_cases, "÷ same calls, pairs", "÷ one open, pairs"))
    for n in sizes:
        for index in ("indexed", "plain"):
            p = pair(n, index)
            w(row(f"{n:,}", INDEX[index],
                  *(fmt(times.get(f"{case}/{n}/{index}")) for case in table_cases),
                  *(f"{p[key]:.2f}" if p.get(key) else "–"
                    for key in ("ratio_same_calls", "ratio_one_open"))))
    w("")

    w("## How the lookup's cost grows with the library")
    w("")
    w(head("ll" + "r" * (len(sizes) + 1), "case", "index", *(f"N = {n:,}" for n in sizes),
           f"{sizes[-1]:,} ÷ {sizes[0]:,}"))
    for case in cases:
        for index in ("indexed", "plain"):
            case_times = [times.get(f"{case}/{n}/{index}") for n in sizes]
            w(row(case, INDEX[index], *(fmt(t) for t in case_times),
                  ratio(case_times[-1], case_times[0])))
    if growth_pair.get("growth_service"):
        middle = " | ".join("–" for _ in sizes[1:-1])
        w(f"| GetComponentOfMaxVersion, `GrowthPairs` | (Id, Version) | "
          f"{fmt(growth_pair['service_small_us'])} | " + (middle + " | " if middle else "")
          + f"{fmt(growth_pair['service_large_us'])} | {growth_pair['growth_service']:.2f} |")
    w("")
    w("The times of this table and of the chart come from separate runs, so the machine's load "
      "moves them from one row to the next. `GrowthPairs` does not drift so: it alternates "
      f"lookups on the indexed libraries of {sizes[0]:,} and {sizes[-1]:,} components, by the "
      "service and by raw SQLite making the same calls, and the growth goal goes by it.")
    w("")
    w("![time per lookup against N](lookup-time.png)")
    w("")

    w("## Where the lookup's time goes, step by step")
    w("")
    w(f"On the indexed library of {steps['components']:,} components. Each turn makes one "
      "lookup three ways, each first in turn: the service's lookup replayed step by step with "
      "the same Qt calls (`benchmarks/QtSteps.cpp`), the service itself, and raw SQLite's "
      "counterpart of each step (`benchmarks/RawSteps.cpp`, the very functions "
      "`RawSameCalls` runs). Every turn checks that the three give the same record. "
      f"Times: medians over {int(lookup['turns']):,} turns. Instructions: per turn, over "
      f"{profiled_turns:,} turns under callgrind.")
    w("")
    w(head("lrrlrrr", "step of the lookup", "time", "instructions", "raw counterpart", "time",
           "instructions", "Qt's and ours over raw"))
    for i, s in enumerate(lookup["steps"]):
        qi = replay_instr[i]
        ri = raw_instr[i] if s["raw_function"] else None
        excess = (qi - (ri or 0)) if qi is not None else None
        w(step_row(s["step"], s["us"], qi, s["raw_step"],
                   s["raw_us"] if s["raw_function"] else None, ri, fmt_count(excess)))
    if have_profile:
        replay_total = sum(replay_instr)
        raw_total = sum(raw_instr)
        w(f"| **all steps** | {fmt(lookup['replay_us'])} | {fmt_count(replay_total)} | "
          f"**all raw steps** | {fmt(lookup['raw_us'])} | {fmt_count(raw_total)} | "
          f"{fmt_count(replay_total - raw_total)} |")
        w(f"| **the service's own lookup**, same turns | {fmt(lookup['service_us'])} | "
          f"{fmt_count(service_instr)} | **without the file check** (`RawSameCalls`) | "
          f"{fmt(lookup['raw_us'] - lookup['steps'][0]['raw_us'])} | "
          f"{fmt_count(raw_same_calls_instr)} | |")
        w("")
        w(f"The replay and the service differ by "
          f"{100 * (replay_total - service_instr) / service_instr:+.1f} % in instructions: the "
          "replay makes the service's calls. In instructions the service takes "
          f"{service_instr / raw_same_calls_instr:.2f} times `RawSameCalls`.")
    w("")

    w("## Time stamp read, step by step")
    w("")
    pair_stamp = counters.get("TimeStampAgainstRaw", {})
    stamp_service_instr = per_turn("qorv::ZemvoLocalDbService::GetLastSyncTimeStamp")
    stamp_qt = per_step(stamp, "function")
    stamp_raw = per_step(stamp, "raw_function")
    w(f"`GetLastSyncTimeStamp` against C stdio and `strtoll` reading the same file: "
      f"{pair_stamp.get('ratio', 0):.2f} times in alternating pairs "
      f"({fmt(pair_stamp.get('service_us'))} against {fmt(pair_stamp.get('raw_us'))}); "
      f"separately {fmt(times.get('GetLastSyncTimeStamp'))} against "
      f"{fmt(times.get('RawReadTimeStamp'))}. By step, taking turns as the lookup's steps do "
      f"({int(stamp['turns']):,} turns):")
    w("")
    w(head("lrrlrr", "step of the read", "time", "instructions", "raw counterpart", "time",
           "instructions"))
    for i, s in enumerate(stamp["steps"]):
        w(step_row(s["step"], s["us"], stamp_qt[i], s["raw_step"], s["raw_us"], stamp_raw[i]))
    if None not in stamp_qt + stamp_raw and stamp_service_instr:
        w(f"| **all steps** | {fmt(stamp['replay_us'])} | {fmt_count(sum(stamp_qt))} | "
          f"**all raw steps** | {fmt(stamp['raw_us'])} | {fmt_count(sum(stamp_raw))} |")
        w(f"| **the service's own read**, same turns | {fmt(stamp['service_us'])} | "
          f"{fmt_count(stamp_service_instr)} | | | |")
    w("")
    w("Most of either side's time is the kernel's (`openat`, `statx` or `fstat`, `read`, "
      "`close`), which callgrind does not count; the instructions show what Qt adds on top.")
    w("")

    w("## The first lookup of a fresh process")
    w("")
    w("A desktop host pays this once, at start-up or at its first lookup. "
      "`zemvo_cold_lookup` (Qt and the service, not linked with the sqlite3 library: the "
      "driver plugin brings it in, as in a host) and `zemvo_cold_raw` (the sqlite3 library "
      "and Qt Core, loaded at process start) each make one lookup in a fresh process, then a "
      f"second one, on the library of {steps['components']:,} components.")
    w("")
    w(head("lrrr", "", "first lookup", "second lookup", "whole process (start to exit)"))
    for label, kind in (("the service", "service"), ("the service's steps replayed", "qt_steps"),
                        ("raw SQLite, the same calls and the file check", "raw_steps")):
        w(row(label, *(fmt(med(kind, field)) for field in ("first_us", "second_us",
                                                           "process_us"))))
    w(f"| the Qt program without a lookup | | | {fmt(med('qt_idle', 'process_us'))} |")
    w(f"| the raw program without a lookup | | | {fmt(med('raw_idle', 'process_us'))} |")
    w("")
    qt_cold = cold_profiles["qt-steps"]
    raw_cold = cold_profiles["raw-steps"]
    service_cold = cost(cold_profiles["service"], "zemvo::bench::ColdFirstServiceLookup")
    w("By step, first lookup (medians; instructions of the first lookup under callgrind):")
    w("")
    w(head("lrrlrr", "step of the lookup", "time", "instructions", "raw counterpart", "time",
           "instructions"))
    qt_runs, raw_runs = runs["qt_steps"], runs["raw_steps"]
    for i, s in enumerate(lookup["steps"]):
        qt_us = statistics.median(r["steps"][i]["first_us"] for r in qt_runs)
        raw_us = statistics.median(r["steps"][i]["first_us"] for r in raw_runs)
        label = s["step"]
        if i == 1:
            label = ("first lookup: `QSqlDatabase::addDatabase` (the key has no connection "
                     "yet; loads the driver plugin)")
        elif i == 2:
            label = "`open()`: the first open"
        w(step_row(label, qt_us, cost(qt_cold, s["function"]), s["raw_step"],
                   raw_us if s["raw_function"] else None,
                   cost(raw_cold, s["raw_function"]) if s["raw_function"] else None))
    qt_total = cost(qt_cold, "zemvo::bench::ColdFirstReplay")
    raw_total = cost(raw_cold, "zemvo::bench::ColdFirstRawLookup")
    w(f"| **whole first lookup** | {fmt(med('qt_steps', 'first_us'))} | {fmt_count(qt_total)} "
      f"| **whole first lookup** | {fmt(med('raw_steps', 'first_us'))} | "
      f"{fmt_count(raw_total)} |")
    w("")
    if service_cold:
        w(f"The service's own first lookup: {fmt_count(service_cold)} instructions, against "
          f"{fmt_count(service_instr)} for a later one.")
        w("")
    parts = [
        ("`QSqlDatabase::addDatabase`: finding and loading the driver plugin",
         "QSqlDatabase::addDatabase"),
        ("  of which `dlopen` of the plugin and of the sqlite3 library it links",
         "dlopen@@GLIBC_2.34"),
        ("    of which relocating their symbols", "_dl_relocate_object"),
        ("  of which `QFactoryLoader` reading the plugin folders and the plugins' metadata",
         "QFactoryLoader::update"),
        ("Qt's first `QLocale` of the process, reached from the file checks",
         "QLocale::QLocale"),
        ("`sqlite3_initialize` (the library's one-time set-up)", "sqlite3_initialize"),
        ("its one open, `sqlite3_open_v2` (the connection is made closed, so `open()` is the "
         "first open)", "sqlite3_open_v2"),
        ("the schema read in the prepare, `sqlite3InitOne` (every prepare after an open makes "
         "one)", "sqlite3InitOne"),
    ]
    w("The parts of the service's first lookup, in instructions (inclusive):")
    w("")
    w(head("lr", "part", "instructions"))
    for label, function in parts:
        w(f"| {label} | {fmt_count(cost(cold_profiles['service'], function))} |")
    w("")

    if program.get("ratio_not_found"):
        # Aggregates count repetitions, not iterations; the name has the fixed iterations.
        pairs = program["run_name"].split("iterations:", 1)[1].split("/", 1)[0]
        w("## The program's answers")
        w("")
        w(f"`zemvo-localdb component KEY ID`, the program as built, on the indexed library of "
          f"{int(program['run_name'].split('/')[1]):,} components: each answer a fresh process, "
          "timed from its start to its exit, an id the library holds and one it does not "
          f"taking turns, each first in turn ({pairs} pairs a repetition).")
        w("")
        w(head("lr", "answer", "whole process"))
        w(row("found (exit status 0)", fmt(program["found_us"])))
        w(row("not found (exit status 1)", fmt(program["not_found_us"])))
        w(row("not found ÷ found", f"**{program['ratio_not_found']:.2f}**"))
        w("")

    if checkpoints:
        w("## Memory over many lookups on one key")
        w("")
        w(head("rr", "lookups", "resident memory"))
        for count, kb in checkpoints:
            w(f"| {count:,} | {kb / 1024:.1f} MiB |")
        w(f"| the process's peak, the benchmark cases run before included | "
          f"{memory['peak_rss_kb'] / 1024:.1f} MiB |")
        w("")

    w(f"`SyncComponent` through `norq::CommandManager`: {fmt(times.get('SyncComponent'))} a call.")
    w("")
    w(notes)
    w("")

    with open(os.path.join(out_folder, "performance.md"), "w") as f:
        f.write("\n".join(lines))

    data_path = os.path.join(out_folder, ".lookup-time.dat")
    with open(data_path, "w") as f:
        for n in sizes:
            n_times = [times.get(f"{case}/{n}/{index}", float("nan"))
                       for index in ("indexed", "plain") for case in cases]
            f.write(f"{n} " + " ".join(f"{t:.3f}" for t in n_times) + "\n")
    plots = []
    for column, (index, case) in enumerate(((i, c) for i in ("indexed", "plain")
                                            for c in cases), start=2):
        title = f"{case}, {'indexed' if index == 'indexed' else 'no index'}"
        plots.append(f'"{data_path}" using 1:{column} with linespoints title "{title}"')
    script = f"""
set terminal pngcairo size 900,600 font ",10"
set output "{os.path.join(out_folder, 'lookup-time.png')}"
set title "Time per lookup against the number of components (3 versions each)"
set xlabel "components N"
set ylabel "time per call (µs)"
set logscale xy
set grid
set key left top
plot {", ".join(plots)}
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)
    os.remove(data_path)


if __name__ == "__main__":
    main()
