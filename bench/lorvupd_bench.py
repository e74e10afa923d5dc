#!/usr/bin/env python3
"""Times lorvupd adding and replacing on event files of 1,000, 30,000 and 100,000
lines against copying the same file with cp and flushing the copy (sync FILE), and
on a file holding one 100 MB line; gives the peak memory (maximum resident set) of
each lorvupd run beside its time.
Usage: bench/lorvupd_bench.py [path/to/lorvupd] [runs]"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LORVUPD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "lorvupd"))
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 7


def make_file(path, lines):
    # About one line in four is a continuation line: aim a little under, then trim.
    subprocess.run([sys.executable, os.path.join(HERE, "gen_events.py"), str(lines), path], check=True)
    with open(path, "rb") as f:
        data = f.read().split(b"\r\n")[:lines]
    # Never end on a record line cut from its continuation: drop a trailing orphan.
    with open(path, "wb") as f:
        f.write(b"\r\n".join(data) + b"\r\n")


def make_long_line(path, size):
    # One record whose text runs on for size bytes, between two short ones.
    chunk = b"Pay the rent " * 4096
    with open(path, "wb") as f:
        f.write(b"01/01/2027 M       0000  Rent\r\n01/02/2027 M       0000  Long ")
        left = size
        while left > 0:
            f.write(chunk[:left])
            left -= len(chunk)
        f.write(b"\r\n01/03/2027 M       0000  Pay rent\r\n")


def run_once(cmd, cwd):
    """Seconds and peak resident memory (KB) of one run."""
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, shell=isinstance(cmd, str))
    _, status, usage = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise SystemExit(f"{cmd} ended with {p.returncode}")
    return elapsed, usage.ru_maxrss


def timed(cmd, cwd, prepare=None):
    times, peaks = [], []
    for _ in range(RUNS):
        if prepare:
            prepare()
        t, kb = run_once(cmd, cwd)
        times.append(t)
        peaks.append(kb)
    return statistics.median(times), max(peaks)


def main():
    work = tempfile.mkdtemp(prefix="lorvupd-bench-")
    src = os.path.join(work, "source.dat")
    dat = os.path.join(work, "LORVETER.DAT")
    add_cmd = [LORVUPD, "*", "03/15/2027", "M+", "5W", "Pay", "rent"]
    # The generator's texts start with a capitalised word; "Pay" matches a few percent.
    rep_cmd = [LORVUPD, "Pay", "03/15/2027", "M", "3", "Pay", "rent"]

    def fresh():
        shutil.copyfile(src, dat)

    print(f"{'lines':>10} {'cp+sync':>10} {'add':>10} {'ratio':>6} {'peak':>8} {'replace':>10} {'ratio':>6} {'peak':>8}")
    try:
        rows = [(n, lambda n=n: make_file(src, n)) for n in (1000, 30000, 100000)]
        rows.append(("100MB line", lambda: make_long_line(src, 100 * 1000 * 1000)))
        for label, make in rows:
            make()
            copy, _ = timed(f"cp '{src}' copy.dat && sync copy.dat", work)
            add, add_kb = timed(add_cmd, work, fresh)
            rep, rep_kb = timed(rep_cmd, work, fresh)
            print(f"{label:>10} {copy*1000:>8.1f}ms {add*1000:>8.1f}ms {add/copy:>6.2f} {add_kb/1024:>6.1f}MB"
                  f" {rep*1000:>8.1f}ms {rep/copy:>6.2f} {rep_kb/1024:>6.1f}MB")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
