#!/usr/bin/env python3
"""Times lorvet --agenda (text and --json) and lorvet --export-ics on event files of
1,000, 10,000 and 30,000 events (bench/gen_events.py, due dates from last year on, so
that the update moves part of them). Medians of RUNS runs, in milliseconds. Where
remind is installed, remind -q on the equivalent calendar is timed beside them as
a yardstick for the machine's speed at the time (see remind_bench.py).
Usage: bench/agenda_bench.py [path/to/lorvet] [runs]
Build first: cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLORVET_TESTS=OFF && cmake --build build -j2"""
import datetime
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import remind_bench as rb  # noqa: E402
LORVET = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "lorvet"))
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 11


def timed(args, cwd, env, program=None):
    times = []
    for _ in range(RUNS):
        t0 = time.perf_counter()
        r = subprocess.run([program or LORVET] + args, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - t0)
        if r.returncode not in (0, 1):
            sys.exit(f"lorvet {' '.join(args)} ended with {r.returncode}")
    return statistics.median(times) * 1000


def main():
    work = tempfile.mkdtemp(prefix="lorvet-agenda-bench-")
    env = dict(os.environ, XDG_CONFIG_HOME=work, DPATH="")
    env.pop("LORVET", None)
    year = datetime.date.today().year - 1
    remind = shutil.which("remind")
    print(f"{'events':>7} {'agenda':>9} {'--json':>9} {'--days 30':>10} {'export':>9}"
          f"{' remind -q' if remind else ''}  (median ms of {RUNS})")
    try:
        for n in (1000, 10000, 30000):
            dat = os.path.join(work, "LORVETER.DAT")
            subprocess.run([sys.executable, os.path.join(HERE, "gen_events.py"), str(n), dat,
                            "--first-year", str(year)], check=True)
            agenda = timed(["--agenda", "--category", "*"], work, env)
            js = timed(["--agenda", "--category", "*", "--json"], work, env)
            days = timed(["--agenda", "--category", "*", "--days", "30"], work, env)
            export = timed(["--export-ics", os.path.join(work, "out.ics")], work, env)
            yardstick = ""
            if remind:
                rem = os.path.join(work, "events.rem")
                rb.write_remind_file(dat, rem)
                yardstick = f"{timed(['-q', rem], work, env, remind):>10.1f}"
            print(f"{n:>7} {agenda:>9.1f} {js:>9.1f} {days:>10.1f} {export:>9.1f}{yardstick}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
