#!/usr/bin/env python3
"""Kills lorvet with SIGKILL at random points of its run and of its save, then runs
it again to its end, and checks that the event file is whole and the history holds
every record exactly once: both must equal what one uninterrupted run leaves.

    bench/kill_test.py path/to/lorvet [--runs 300] [--events 25000] [--seed 1]

Prints the counts of runs whose files agreed, were torn, had history missing or
duplicated, and where the kill fell (before, during or after the save)."""
import argparse
import os
import pty
import random
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
F3 = b"\x1bOR"


def make_events(path, count, seed):
    """Events due in the past weeks and months, so that every run brings many up
    to date and writes history; some floating and weekday-warning ones."""
    rng = random.Random(seed)
    today = time.localtime()
    lines = []
    rules = ["D", "W", "B", "QW", "M", "2W", "3D", "1Mo", "LFr", "2Tu", "O", "Y"]
    for i in range(count):
        back = rng.randint(1, 400)
        t = time.localtime(time.time() - back * 86400)
        warn = "%d%s" % (rng.randint(0, 30), "W" if rng.random() < 0.3 else "")
        lines.append("%02d/%02d/%04d %s %s Event %d" % (t.tm_mon, t.tm_mday, t.tm_year,
                                                        rng.choice(rules), warn, i))
        if rng.random() < 0.1:
            lines.append(".Cat:%s" % rng.choice("ABC"))
    del today
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode())


def start(binary, workdir):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(workdir)
        env = dict(os.environ, TERM="xterm-256color", XDG_CONFIG_HOME=workdir,
                   LORVET="/ND /NO /NQ", COLUMNS="80", LINES="25")
        for k in ("LORVET_SHELL", "LORVET_CAPACITY", "NO_COLOR"):
            env.pop(k, None)
        os.execve(os.path.join(workdir, "lorvet"), ["lorvet"], env)
    return pid, fd


def drain(fd, until, pid):
    """Reads the terminal until the time or the end of the program; True when it ended."""
    while True:
        left = until - time.monotonic()
        if left <= 0:
            return False
        r, _, _ = select.select([fd], [], [], min(left, 0.05))
        if r:
            try:
                os.read(fd, 65536)
            except OSError:
                pass
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            return True


def run_to_end(binary, workdir, kill_after=None):
    """One run that saves with F3; killed after kill_after seconds when given.
    Returns (seconds the run took, ended by itself)."""
    pid, fd = start(binary, workdir)
    t0 = time.monotonic()
    os.write(fd, F3)  # waits in the terminal until the main screen reads it
    limit = t0 + (kill_after if kill_after is not None else 120)
    ended = drain(fd, limit, pid)
    if not ended:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    os.close(fd)
    return time.monotonic() - t0, ended


def fresh_dir(base, binary, events, name):
    d = os.path.join(base, name)
    os.mkdir(d)
    shutil.copy(binary, os.path.join(d, "lorvet"))
    shutil.copy(events, os.path.join(d, "LORVETER.DAT"))
    return d


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("lorvet")
    ap.add_argument("--runs", type=int, default=300)
    ap.add_argument("--events", type=int, default=25000)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    binary = os.path.abspath(args.lorvet)
    rng = random.Random(args.seed)
    base = tempfile.mkdtemp(prefix="lorvet-kill-")
    try:
        events = os.path.join(base, "events.dat")
        make_events(events, args.events, args.seed)
        ref = fresh_dir(base, binary, events, "reference")
        took, ended = run_to_end(binary, ref)
        if not ended:
            sys.exit("the reference run did not end")
        ref_dat = read(os.path.join(ref, "LORVETER.DAT"))
        ref_hst = read(os.path.join(ref, "LORVETER.HST"))
        history_lines = ref_hst.count(b"\r\n")
        print("reference run: %.2f s, %d events, %d history lines" % (took, args.events, history_lines))
        counts = {"agree": 0, "event file torn": 0, "history missing": 0, "history duplicated": 0,
                  "history otherwise wrong": 0}
        when = {"killed before the save took effect": 0, "killed after it": 0, "ended by itself": 0}
        for i in range(args.runs):
            d = fresh_dir(base, binary, events, "run%d" % i)
            kill_after = rng.uniform(0.0, took * 1.1)
            _, ended = run_to_end(binary, d, kill_after)
            after_first = read(os.path.join(d, "LORVETER.DAT"))
            if ended:
                when["ended by itself"] += 1
            elif after_first == ref_dat:
                when["killed after it"] += 1
            else:
                when["killed before the save took effect"] += 1
            torn = after_first not in (ref_dat, read(events))
            _, ended2 = run_to_end(binary, d)
            dat = read(os.path.join(d, "LORVETER.DAT"))
            hst = read(os.path.join(d, "LORVETER.HST"))
            if torn or dat != ref_dat or not ended2:
                counts["event file torn"] += 1
            elif hst == ref_hst:
                counts["agree"] += 1
            elif hst.count(b"\r\n") < history_lines:
                counts["history missing"] += 1
            elif hst.count(b"\r\n") > history_lines:
                counts["history duplicated"] += 1
            else:
                counts["history otherwise wrong"] += 1
            shutil.rmtree(d)
        print("runs: %d" % args.runs)
        for k, v in when.items():
            print("  %-40s %d" % (k, v))
        for k, v in counts.items():
            print("  %-40s %d" % (k, v))
        sys.exit(0 if counts["agree"] == args.runs else 1)
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
