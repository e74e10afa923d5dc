#!/usr/bin/env python3
"""Times lorvet's load, update to today, sort and save of event files of 1,000,
10,000 and 30,000 events against reading the same file with cat.
Usage: bench/load_bench.py [path/to/lorvet_load_bench] [runs]
Build the program first (see bench/CMakeLists.txt):
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLORVET_TESTS=OFF \\
        -DLORVET_BENCH=ON
  cmake --build build-bench -j2 --target lorvet_load_bench
The clock stands at 1 January 2027, so that the generated dates (2025-2028) leave
about half the events overdue, each passed occurrence going to the history file."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BENCH = os.path.abspath(sys.argv[1] if len(sys.argv) > 1
                        else os.path.join(HERE, "..", "build-bench", "bench", "lorvet_load_bench"))
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 7


def timed(cmd, cwd):
    times = []
    for _ in range(RUNS):
        t0 = time.perf_counter()
        subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL, shell=isinstance(cmd, str))
        times.append(time.perf_counter() - t0)
    return statistics.median(times)


def main():
    if not os.access(BENCH, os.X_OK):
        sys.exit(f"{BENCH} not found; build it first (see the top of this script)")
    work = tempfile.mkdtemp(prefix="lorvet-load-bench-")
    dat = os.path.join(work, "LORVETER.DAT")
    print(f"{'events':>7} {'cat':>9} {'lorvet':>9} {'ratio':>6}   in-process medians (ms)")
    try:
        for events in (1000, 10000, 30000):
            subprocess.run([sys.executable, os.path.join(HERE, "gen_events.py"), str(events), dat], check=True)
            cat = timed(f"cat '{dat}' > /dev/null", work)
            # The shell's start-up is in both timings, as it is in cat's.
            whole = timed(f"'{BENCH}' --once '{dat}'", work)
            detail = subprocess.run([BENCH, "--runs", str(RUNS), dat], cwd=work, check=True,
                                    capture_output=True, text=True).stdout.strip()
            print(f"{events:>7} {cat*1000:>7.1f}ms {whole*1000:>7.1f}ms {whole/cat:>6.1f}   {detail}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
