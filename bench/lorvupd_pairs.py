#!/usr/bin/env python3
"""Pairs of lorvupd started together on one event file: every pair adds two
events at the same moment. Checks that no event is lost (the file holds every
event it had and every event added, each once) and that every exit status is 0;
prints the time of a pair (median) and the longest wait of a pair.
Usage: bench/lorvupd_pairs.py [path/to/lorvupd] [pairs] [events]"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LORVUPD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "lorvupd"))
PAIRS = int(sys.argv[2]) if len(sys.argv) > 2 else 50
EVENTS = int(sys.argv[3]) if len(sys.argv) > 3 else 25000


def record_lines(path):
    with open(path, "rb") as f:
        return [l for l in f.read().split(b"\r\n") if l and not l.lstrip().startswith(b".")]


def main():
    work = tempfile.mkdtemp(prefix="lorvupd-pairs-")
    dat = os.path.join(work, "LORVETER.DAT")
    try:
        subprocess.run([sys.executable, os.path.join(HERE, "gen_events.py"), str(EVENTS), dat], check=True)
        before = record_lines(dat)
        statuses, times = [], []
        for i in range(PAIRS):
            t0 = time.perf_counter()
            procs = [subprocess.Popen([LORVUPD, "*", "03/15/2027", "O", "0", f"Pair {i} side {side}"], cwd=work,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for side in "ab"]
            statuses += [p.wait() for p in procs]
            times.append(time.perf_counter() - t0)
        after = record_lines(dat)
        added = [l for l in after if b" Pair " in l]
        expected = {f"Pair {i} side {s}".encode() for i in range(PAIRS) for s in "ab"}
        found = {l.split(b"0 ", 1)[1] for l in added}
        kept = sorted(before) == sorted(l for l in after if b" Pair " not in l)
        print(f"{PAIRS} pairs on {EVENTS} events: {len(found & expected)} of {2 * PAIRS} events present, "
              f"{len(added) - len(found)} twice, original events kept: {kept}")
        print(f"exit statuses: {sum(1 for s in statuses if s == 0)} of {len(statuses)} were 0"
              f"{'' if all(s == 0 for s in statuses) else ' ' + str(sorted(set(statuses)))}")
        print(f"pair time: median {statistics.median(times) * 1000:.1f} ms, longest {max(times) * 1000:.1f} ms")
        ok = found == expected and len(added) == 2 * PAIRS and kept and all(s == 0 for s in statuses)
        sys.exit(0 if ok else 1)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
