#!/usr/bin/env python3
"""Times the whole run of lorvet on event files of 1,000, 10,000 and 30,000
events: program start, load, update to today, sort, the first screen drawn, and
F4; and F3 saving the updated file. Medians, with the ratio against reading the
same file with cat.

lorvet runs as the user runs it, on a terminal: here a pseudo-terminal of
80 x 25 that this script reads. "First screen" is the moment the last legend
word of the main screen has reached the terminal, so the rendering of the page
is included. The clock is the system's: the generated dates (2025-2028) leave
part of the events overdue when today lies in that range, and each occurrence
they pass goes to the history file, as in real use.

Usage: bench/run_bench.py [path/to/lorvet] [runs]
Build a release lorvet first:
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DLORVET_TESTS=OFF
  cmake --build build-release -j2 --target lorvet"""
import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LORVET = os.path.abspath(sys.argv[1] if len(sys.argv) > 1
                         else os.path.join(HERE, "..", "build-release", "lorvet"))
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 7
FIRST_SCREEN_MARK = b"^L:LastSrch"   # the last word drawn on the first screen
F3, F4 = b"\x1bOR", b"\x1bOS"


def run_lorvet(work, args, key):
    """Starts lorvet on a pty, waits for its first screen, sends key and waits
    for the end. Returns (seconds to the first screen, seconds to the end)."""
    env = dict(os.environ, TERM="xterm-256color", XDG_CONFIG_HOME=os.path.join(work, "config"))
    env.pop("LORVET", None)
    t0 = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.execve(LORVET, [LORVET] + args, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen, first, sent = b"", None, False
    while True:
        r, _, _ = select.select([fd], [], [], 10)
        if not r:
            os.kill(pid, 9)
            raise RuntimeError("lorvet did not answer; output so far: %r" % seen[-300:])
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        seen = (seen + data)[-4096:]
        if first is None and FIRST_SCREEN_MARK in seen:
            first = time.perf_counter() - t0
            os.write(fd, key)
            sent = True
    os.waitpid(pid, 0)
    end = time.perf_counter() - t0
    os.close(fd)
    if not sent:
        raise RuntimeError("no first screen; output: %r" % seen[-300:])
    return first, end


def fresh(work, source):
    """The event file as generated, no history, a run file beside it."""
    shutil.copy(source, os.path.join(work, "LORVETER.DAT"))
    for name in ("LORVETER.HST", "LORVETER.BAK"):
        try:
            os.remove(os.path.join(work, name))
        except FileNotFoundError:
            pass
    open(os.path.join(work, "LORVETER.RUN"), "w").close()


def timed_cat(path):
    times = []
    for _ in range(RUNS):
        t0 = time.perf_counter()
        subprocess.run(f"cat '{path}' > /dev/null", shell=True, check=True)
        times.append(time.perf_counter() - t0)
    return statistics.median(times)


def main():
    if not os.access(LORVET, os.X_OK):
        sys.exit(f"{LORVET} not found; build it first (see the top of this script)")
    work = tempfile.mkdtemp(prefix="lorvet-run-bench-")
    source = os.path.join(work, "source.dat")
    print(f"{'events':>7} {'cat':>8} {'first screen':>13} {'ratio':>6} {'ms/1000 ev':>10} "
          f"{'F4 to end':>10} {'F3 to end':>10}   (medians of {RUNS} runs)")
    try:
        for events in (1000, 10000, 30000):
            subprocess.run([sys.executable, os.path.join(HERE, "gen_events.py"), str(events), source],
                           check=True)
            cat = timed_cat(source)
            firsts, quits, saves = [], [], []
            for _ in range(RUNS):
                fresh(work, source)
                first, end = run_lorvet(work, [], F4)
                firsts.append(first)
                quits.append(end - first)
                # Without history F3 saves without pausing on the history count,
                # so the time after the first screen is the save and the exit.
                fresh(work, source)
                first3, end3 = run_lorvet(work, ["/NH"], F3)
                saves.append(end3 - first3)
            first = statistics.median(firsts)
            print(f"{events:>7} {cat*1000:>6.1f}ms {first*1000:>11.1f}ms {first/cat:>6.1f} "
                  f"{first*1000/(events/1000):>10.2f} {statistics.median(quits)*1000:>8.1f}ms "
                  f"{statistics.median(saves)*1000:>8.1f}ms")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
