#!/usr/bin/env python3
"""Times every occurrence over a year: lorvet --agenda --from '*' --days 365 (text,
--json and --format) and lorvet --month --months 12 on a generated event file
(bench/gen_events.py, 30,000 events by default, due dates from last year on), and,
where remind is installed, remind -s12 (its simple calendar of every occurrence in
twelve months) on the equivalent calendar in the same run, rounds alternating.
Medians of the wall clock and of the processor time, in milliseconds, and the
number of lines each printed.

remind is used here only as a yardstick; it is no part of the build:
  apt-get install remind
Build a release lorvet first:
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DLORVET_TESTS=OFF
  cmake --build build-release -j2 --target lorvet
Usage: bench/range_bench.py [--lorvet PATH] [--rounds N] [--events N ...]"""
import argparse
import datetime
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import remind_bench as rb  # noqa: E402


def run(argv, cwd, env):
    """Wall and processor seconds of one run, and the lines it printed."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.perf_counter()
    r = subprocess.run(argv, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if r.returncode not in (0, 1):
        sys.exit(f"{' '.join(argv)} ended with {r.returncode}")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, r.stdout.count(b"\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--lorvet", default=os.path.join(HERE, "..", "build-release", "lorvet"))
    ap.add_argument("--remind", default=shutil.which("remind"))
    ap.add_argument("--rounds", type=int, default=9)
    ap.add_argument("--events", type=int, nargs="+", default=[30000])
    args = ap.parse_args()
    lorvet = os.path.abspath(args.lorvet)
    if not os.access(lorvet, os.X_OK):
        sys.exit(f"{lorvet} not found; build it first (see the top of this script)")
    work = tempfile.mkdtemp(prefix="lorvet-range-bench-")
    env = dict(os.environ, XDG_CONFIG_HOME=work, DPATH="")
    env.pop("LORVET", None)
    env.pop("NO_COLOR", None)
    year = datetime.date.today().year - 1
    month = datetime.date.today().strftime("%m/%Y")
    commands = {
        "agenda": [lorvet, "--agenda", "--category", "*", "--from", "*", "--days", "365"],
        "--json": [lorvet, "--agenda", "--category", "*", "--from", "*", "--days", "365", "--json"],
        "--format": [lorvet, "--agenda", "--category", "*", "--from", "*", "--days", "365", "--format",
                     "{iso} {text}"],
        "--month": [lorvet, "--month", month, "--months", "12", "--category", "*"],
    }
    try:
        for events in args.events:
            dat = os.path.join(work, "LORVETER.DAT")
            subprocess.run([sys.executable, os.path.join(HERE, "gen_events.py"), str(events), dat,
                            "--first-year", str(year)], check=True)
            runs = dict(commands)
            if args.remind:
                rem = os.path.join(work, "events.rem")
                rb.write_remind_file(dat, rem)
                runs["remind -s12"] = [args.remind, "-s12", rem]
            wall = {k: [] for k in runs}
            cpu = {k: [] for k in runs}
            lines = {}
            for _ in range(args.rounds):
                for name, argv in runs.items():
                    w, c, n = run(argv, work, env)
                    wall[name].append(w)
                    cpu[name].append(c)
                    lines[name] = n
            print(f"{events} events, a year of occurrences (medians of {args.rounds} rounds, ms)")
            print(f"{'':>12} {'wall':>8} {'cpu':>8} {'lines':>9}")
            for name in runs:
                print(f"{name:>12} {statistics.median(wall[name]) * 1000:>8.1f} "
                      f"{statistics.median(cpu[name]) * 1000:>8.1f} {lines[name]:>9}")
            if args.remind:
                r = statistics.median(wall["remind -s12"])
                print(f"lorvet agenda / remind -s12: {statistics.median(wall['agenda']) / r:.2f} (wall), "
                      f"{statistics.median(cpu['agenda']) / statistics.median(cpu['remind -s12']):.2f} (cpu)")
            else:
                print("remind is not installed: no yardstick in this run")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
