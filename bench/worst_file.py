#!/usr/bin/env python3
"""Times bringing the worst valid event files up to date: weekly events with 9999
warning weekdays, from the year 1000 (every such line passes some 53,500
occurrences, each a history record) and from a year ago (32,000 of them). The time
should grow with the history written and nothing else.

    bench/worst_file.py build-bench/bench/lorvet_load_bench [--today 2027-01-01]

Build the bench program with
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLORVET_TESTS=OFF -DLORVET_BENCH=ON
    cmake --build build-bench --target lorvet_load_bench"""
import argparse
import os
import re
import shutil
import subprocess
import tempfile


def run(bench, path, today):
    out = subprocess.run([bench, "--runs", "3", "--today", today, path], capture_output=True, text=True,
                         check=True).stdout
    m = re.search(r"history (\d+) \| load ([\d.]+) update ([\d.]+) sort ([\d.]+) save ([\d.]+) total ([\d.]+)", out)
    return int(m.group(1)), float(m.group(3)), float(m.group(6))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bench")
    ap.add_argument("--today", default="2027-01-01")
    args = ap.parse_args()
    year = int(args.today[:4])
    d = tempfile.mkdtemp(prefix="lorvet-worst-")
    try:
        cases = [("1 line from the year 1000", ["01/01/1000 W 9999W Old"]),
                 ("5 lines from the year 1000", ["01/0%d/1000 W 9999W Old %d" % (i + 1, i) for i in range(5)]),
                 ("20 lines from the year 1000", ["01/%02d/1000 W 9999W Old %d" % (i + 1, i) for i in range(20)]),
                 ("32,000 lines from a year ago", ["%02d/%02d/%d W 9999W Event %d" % (i % 12 + 1, i % 28 + 1, year - 1, i)
                                                   for i in range(32000)])]
        print("%-32s %12s %12s %12s %14s" % ("file", "history", "update ms", "total ms", "us per record"))
        for name, lines in cases:
            path = os.path.join(d, "WORST.DAT")
            with open(path, "w") as f:
                f.write("\r\n".join(lines) + "\r\n")
            history, update, total = run(args.bench, path, args.today)
            print("%-32s %12d %12.1f %12.1f %14.3f" % (name, history, update, total, 1000.0 * update / max(history, 1)))
    finally:
        shutil.rmtree(d, ignore_errors=True)


if __name__ == "__main__":
    main()
