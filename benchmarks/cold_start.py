#!/usr/bin/env python3
"""Runs the first lookup of fresh processes, through the service, through the replay of its
steps and with raw SQLite, and both programs without a lookup, taking turns, and writes every
run's figures as JSON.

    cold_start.py BENCHMARK_FOLDER DATA_FOLDER KEY COMPONENT_ID ROUNDS OUTPUT.json

Each process prints its own timing of its first and second lookup; the wall time of the whole
process, from the start of the program to its exit, is taken here.
"""

import json
import subprocess
import sys
import time


def main():
    folder, data, key, component, rounds, output = sys.argv[1:7]
    common = [f"--data-dir={data}", f"--key={key}", f"--component={component}"]
    kinds = {
        "service": [f"{folder}/zemvo_cold_lookup", *common, "--mode=service"],
        "qt_steps": [f"{folder}/zemvo_cold_lookup", *common, "--mode=steps"],
        "raw_steps": [f"{folder}/zemvo_cold_raw", *common],
        "qt_idle": [f"{folder}/zemvo_cold_lookup", *common, "--mode=idle"],
        "raw_idle": [f"{folder}/zemvo_cold_raw", *common, "--mode=idle"],
    }
    names = list(kinds)
    runs = {name: [] for name in names}
    for round_index in range(int(rounds)):
        # Each kind first in turn, so that none always follows the same one.
        order = names[round_index % len(names):] + names[:round_index % len(names)]
        for name in order:
            start = time.perf_counter()
            done = subprocess.run(kinds[name], check=True, capture_output=True, text=True)
            wall_us = (time.perf_counter() - start) * 1e6
            figures = json.loads(done.stdout)
            figures["process_us"] = wall_us
            runs[name].append(figures)
    with open(output, "w") as f:
        json.dump({"key": key, "component": component, "runs": runs}, f, indent=1)


if __name__ == "__main__":
    main()
