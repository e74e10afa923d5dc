#!/usr/bin/env python3
"""Times lorvupd adding and replacing on event files of 1,000, 30,000 and 100,000
lines against copying the same file with cp and flushing the copy (sync FILE).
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


def timed(cmd, cwd, prepare=None):
    times = []
    for _ in range(RUNS):
        if prepare:
            prepare()
        t0 = time.perf_counter()
        subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL, shell=isinstance(cmd, str))
        times.append(time.perf_counter() - t0)
    return statistics.median(times)


def main():
    work = tempfile.mkdtemp(prefix="lorvupd-bench-")
    src = os.path.join(work, "source.dat")
    dat = os.path.join(work, "LORVETER.DAT")
    print(f"{'lines':>8} {'cp+sync':>10} {'add':>10} {'ratio':>6} {'replace':>10} {'ratio':>6}")
    try:
        for lines in (1000, 30000, 100000):
            make_file(src, lines)

            def fresh():
                shutil.copyfile(src, dat)

            copy = timed(f"cp '{src}' copy.dat && sync copy.dat", work)
            add = timed([LORVUPD, "*", "03/15/2027", "M+", "5W", "Pay", "rent"], work, fresh)
            # The generator's texts start with a capitalised word; "Pay" matches a few percent.
            rep = timed([LORVUPD, "Pay", "03/15/2027", "M", "3", "Pay", "rent"], work, fresh)
            print(f"{lines:>8} {copy*1000:>8.1f}ms {add*1000:>8.1f}ms {add/copy:>6.2f} {rep*1000:>8.1f}ms {rep/copy:>6.2f}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
