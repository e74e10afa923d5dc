#!/usr/bin/env python3
"""Two lorvet runs on one event file, started together, both saving with F3 at
random moments; in some rounds one of them is killed (SIGKILL) at a random point,
then a third run goes to its end. Checks that the event file is what one run
leaves, that the history holds each passed occurrence exactly once, and that no
pending history file is left.

    bench/two_runs.py path/to/lorvet [--rounds 40] [--events 3000] [--seed 1]

Prints the counts of rounds that agreed and of each kind of fault."""
import argparse
import collections
import os
import random
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kill_test import F3, drain, fresh_dir, make_events, read, run_to_end, start  # noqa: E402


def records(history):
    """The history's records (record line with its continuation lines), counted."""
    out, current = [], b""
    for line in history.split(b"\r\n"):
        if not line:
            continue
        if line.startswith(b".") and current:
            current += b"\r\n" + line
        else:
            if current:
                out.append(current)
            current = line
    if current:
        out.append(current)
    return collections.Counter(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("lorvet")
    ap.add_argument("--rounds", type=int, default=40)
    ap.add_argument("--events", type=int, default=3000)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    binary = os.path.abspath(args.lorvet)
    rng = random.Random(args.seed)
    base = tempfile.mkdtemp(prefix="lorvet-two-")
    try:
        events = os.path.join(base, "events.dat")
        make_events(events, args.events, args.seed)
        ref = fresh_dir(base, binary, events, "reference")
        took, ended = run_to_end(binary, ref)
        if not ended:
            sys.exit("the reference run did not end")
        ref_dat = read(os.path.join(ref, "LORVETER.DAT"))
        ref_records = records(read(os.path.join(ref, "LORVETER.HST")))
        print("reference run: %.2f s, %d events, %d history records" % (took, args.events,
                                                                           sum(ref_records.values())))
        counts = collections.Counter()
        for i in range(args.rounds):
            d = fresh_dir(base, binary, events, "round%d" % i)
            runs = [start(binary, d), start(binary, d)]
            t0 = time.monotonic()
            saves = sorted((rng.uniform(0, took), k) for k in range(2))
            victim = rng.randrange(2) if rng.random() < 0.5 else None
            kill_at = rng.uniform(0, took * 1.5)
            pending = {0, 1}
            for at, k in saves:
                while time.monotonic() - t0 < at:
                    time.sleep(0.005)
                os.write(runs[k][1], F3)
            deadline = t0 + 120
            while pending and time.monotonic() < deadline:
                for k in list(pending):
                    pid, fd = runs[k]
                    if victim == k and time.monotonic() - t0 >= kill_at:
                        os.kill(pid, signal.SIGKILL)
                        os.waitpid(pid, 0)
                        pending.discard(k)
                    elif drain(fd, time.monotonic() + 0.02, pid):
                        pending.discard(k)
            for k in pending:
                os.kill(runs[k][0], signal.SIGKILL)
                os.waitpid(runs[k][0], 0)
                counts["hung"] += 1
            for _, fd in runs:
                os.close(fd)
            _, ended = run_to_end(binary, d)  # settles what a killed run left
            dat = read(os.path.join(d, "LORVETER.DAT"))
            got = records(read(os.path.join(d, "LORVETER.HST")))
            left = [n for n in os.listdir(d) if n.startswith("LORVETER.HST.PENDING")]
            if dat != ref_dat or not ended:
                counts["event file differs"] += 1
            elif left:
                counts["pending file left"] += 1
            elif got == ref_records:
                counts["agree"] += 1
            elif sum((ref_records - got).values()):
                counts["history missing"] += 1
            else:
                counts["history duplicated"] += 1
            shutil.rmtree(d)
        print("rounds: %d" % args.rounds)
        for k in ("agree", "event file differs", "pending file left", "history missing",
                  "history duplicated", "hung"):
            print("  %-24s %d" % (k, counts[k]))
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
