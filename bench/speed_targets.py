#!/usr/bin/env python3
"""Builds of lorvet side by side on the shared yardstick calendars, in alternating
rounds, on a pseudo-terminal of 80 x 25 (as ../shared/bench/first_screen.py does):

  first screen   the steady file (brought up to date and saved once), to the last
                 legend word of the main screen, for each size given; beside it
                 remind -q on the same calendar and printf writing the legend word
                 through the same terminal (the cost of starting any program here)
  catch-up       the largest file with every date moved back two years, so that
                 each event leaves two years of occurrences to the history first
  memory         resident size 0.3 s after the first screen of the largest steady
                 file, less that of the same build in an empty directory, over the
                 file's size (all pages, and anonymous pages only)

Prints medians (and minimums) per build and the ratios against remind.
Usage: bench/speed_targets.py CALENDARS BUILD [BUILD ...] [--rounds N]
  CALENDARS: the output of gen_calendars.py (n1000/, n30000/ ...); each BUILD a
  directory holding lorvet and LORVETER.HLP."""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import remind_bench as rb  # noqa: E402

MARK, F3, F4 = rb.FIRST_SCREEN_MARK, rb.F3, rb.F4


def on_terminal(argv, cwd, home, key, sample_memory=False):
    """Seconds to MARK, and the resident sizes (all, anonymous) 0.3 s later when asked."""
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "TERM": "xterm-256color", "LANG": "C.UTF-8"}
    first, _, rss = rb.run_on_pty(argv, cwd, env, MARK, key, 0.3 if sample_memory else 0.0)
    return first, {"VmRSS": rss, "RssAnon": getattr(rb.run_on_pty, "anon", 0)}


def timed(cmd):
    t0 = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - t0


def two_years_back(source, target):
    def back(m):
        month, day, year = int(m[1]), int(m[2]), int(m[3]) - 2
        return b"%02d/%02d/%04d" % (month, 28 if (month, day) == (2, 29) else day, year)

    with open(source, "rb") as f:
        data = f.read()
    with open(target, "wb") as f:
        f.write(re.sub(rb"(?m)^(\d\d)/(\d\d)/(\d{4})", back, data))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("calendars")
    ap.add_argument("builds", nargs="+")
    ap.add_argument("--rounds", type=int, default=9)
    a = ap.parse_args()
    sizes = sorted((d for d in os.listdir(a.calendars) if re.fullmatch(r"n\d+", d)), key=lambda d: int(d[1:]))
    work = tempfile.mkdtemp(prefix="lvtargets-")
    home = os.path.join(work, "home")
    os.mkdir(home)
    try:
        progs, steady = [], {}
        for i, build in enumerate(a.builds):
            prog = os.path.join(work, f"build{i}")
            os.mkdir(prog)
            for name in ("lorvet", "LORVETER.HLP"):
                shutil.copy(os.path.join(build, name), prog)
            progs.append(os.path.join(prog, "lorvet"))
        for size in sizes:
            # One steady file per size, made by the first build: up to date and saved.
            d = steady[size] = os.path.join(work, "steady-" + size)
            os.mkdir(d)
            shutil.copy(os.path.join(a.calendars, size, "ours.txt"), os.path.join(d, "LORVETER.DAT"))
            on_terminal([progs[0]], d, home, F3)
        largest = sizes[-1]
        behind_source = os.path.join(work, "behind.dat")
        two_years_back(os.path.join(a.calendars, largest, "ours.txt"), behind_source)
        behind, empty = os.path.join(work, "behind"), os.path.join(work, "empty")
        os.mkdir(behind)
        os.mkdir(empty)
        printf = shutil.which("printf")
        remind = shutil.which("remind")

        res = {}
        def add(key, value):
            res.setdefault(key, []).append(value)

        for _ in range(a.rounds):
            for size in sizes:
                for i, prog in enumerate(progs):
                    add(("first", size, i), on_terminal([prog], steady[size], home, F4)[0])
                if remind:
                    add(("remind", size), timed([remind, "-q", os.path.join(a.calendars, size, "remind.rem")]))
            if printf:
                add(("printf",), on_terminal([printf, MARK.decode()], empty, home, b"")[0])
            for i, prog in enumerate(progs):
                for name in os.listdir(behind):
                    os.unlink(os.path.join(behind, name))
                shutil.copy(behind_source, os.path.join(behind, "LORVETER.DAT"))
                add(("behind", i), on_terminal([prog], behind, home, F4)[0])
                full = on_terminal([prog], steady[largest], home, F4, True)[1]
                bare = on_terminal([prog], empty, home, F4, True)[1]
                for k in ("VmRSS", "RssAnon"):
                    add(("mem", k, i), full[k] - bare[k])

        med = {k: statistics.median(v) for k, v in res.items()}
        print(f"{a.rounds} rounds; builds: " + ", ".join(f"[{i}] {b}" for i, b in enumerate(a.builds)))
        for size in sizes:
            r = med.get(("remind", size))
            if r:
                print(f"remind -q, {size[1:]} events: median {r * 1000:.1f} ms")
            for i in range(len(progs)):
                v = res[("first", size, i)]
                ratio = f"  {med[('first', size, i)] / r:.2f} x remind" if r else ""
                print(f"[{i}] first screen, {size[1:]} events: median {statistics.median(v) * 1000:.1f} ms"
                      f" (min {min(v) * 1000:.1f}){ratio}")
        if ("printf",) in med:
            print(f"printf of the legend word on the same terminal: median {med[('printf',)] * 1000:.1f} ms")
        size_kb = os.path.getsize(os.path.join(steady[largest], "LORVETER.DAT")) / 1024
        for i in range(len(progs)):
            v = res[("behind", i)]
            print(f"[{i}] catch-up, {largest[1:]} events two years behind: median {statistics.median(v) * 1000:.1f} ms"
                  f" (min {min(v) * 1000:.1f})")
            print(f"[{i}] memory above the empty program, {largest[1:]} events ({size_kb:.0f} KB file):"
                  f" {med[('mem', 'VmRSS', i)]:.0f} KB = {med[('mem', 'VmRSS', i)] / size_kb:.2f} x;"
                  f" anonymous {med[('mem', 'RssAnon', i)]:.0f} KB = {med[('mem', 'RssAnon', i)] / size_kb:.2f} x")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
