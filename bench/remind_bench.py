#!/usr/bin/env python3
"""lorvet's first screen against a bare agenda printer, side by side.

A generated event file (gen_events.py) is brought up to date once by lorvet
itself (F3), as after daily use; the events left are then written as the
equivalent calendar for the remind program, and in alternating rounds this
script times

  lorvet   from its start to the moment the last legend word of its first full
           screen has reached the 80 x 25 pseudo-terminal (then F4 ends it),
  remind   "remind -q FILE" printing what is due today, to its end,
  cat      cat FILE > /dev/null,

all started the same way on a pseudo-terminal. It prints the medians, the ratio
lorvet / remind, lorvet's resident size at its first screen and the file sizes.
The clock is the system's, for both programs.

remind is used here only as a yardstick; it is no part of the build:
  apt-get install remind
Build a release lorvet first:
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DLORVET_TESTS=OFF
  cmake --build build-release -j2 --target lorvet

Usage: bench/remind_bench.py [--lorvet PATH] [--rounds N] [--events N ...]

The calendar for remind keeps each event's date, rule, warning days, end date
and text. Where remind has no plain form of a rule the nearest one is written
(every n months or years becomes monthly or yearly, warning weekdays become
days, a business-day rule the first or last weekday of the month); the number
of reminders and the work of finding today's is what is compared."""
import argparse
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
FIRST_SCREEN_MARK = b"^L:LastSrch"
F3, F4 = b"\x1bOR", b"\x1bOS"
MONTHS = ["", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
DAYS = {"MO": "Mon", "TU": "Tue", "WE": "Wed", "TH": "Thu", "FR": "Fri", "SA": "Sat", "SU": "Sun"}
FIXED_DAYS = {"D": 1, "W": 7, "B": 14, "QW": 28}


def spawn(argv, cwd, env, cols=80, rows=25):
    pid, fd = pty.fork()
    if pid == 0:
        # The size is set here too, so that the program never starts before it.
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        os.chdir(cwd)
        os.execve(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    return pid, fd


def resident_kb(pid, field="VmRSS"):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run_on_pty(argv, cwd, env, mark=None, key=None, settle=0.0):
    """Seconds until mark appeared (or the end when mark is None), the seconds to
    the end, and the resident size in KiB when the mark appeared, or settle seconds
    later (what the program keeps once the first screen is done). The processor
    time of the whole run is left in run_on_pty.cpu, the anonymous part of the
    resident size in run_on_pty.anon."""
    t0 = time.perf_counter()
    pid, fd = spawn(argv, cwd, env)
    seen, first, rss = b"", None, 0
    while True:
        r, _, _ = select.select([fd], [], [], 20)
        if not r:
            os.kill(pid, 9)
            raise RuntimeError("%s did not answer; output so far: %r" % (argv[0], seen[-300:]))
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        seen = (seen + data)[-4096:]
        if mark is not None and first is None and mark in seen:
            first = time.perf_counter() - t0
            if settle:
                time.sleep(settle)
            rss = resident_kb(pid)
            run_on_pty.anon = resident_kb(pid, "RssAnon")
            os.write(fd, key)
    _, _, usage = os.wait4(pid, 0)
    end = time.perf_counter() - t0
    os.close(fd)
    if mark is not None and first is None:
        raise RuntimeError("no first screen; output: %r" % seen[-300:])
    run_on_pty.cpu = usage.ru_utime + usage.ru_stime  # of the whole run
    return (first if first is not None else end), end, rss


def remind_line(record, continuation):
    """The remind form of one record line (with its continuation line), or None."""
    date, freq, warn = record[:10], record[11:19].strip(), record[19:23]
    body = record[25:].split("\x1c")[0].strip() or "event"
    m, d, y = int(date[:2]), int(date[3:5]), int(date[6:10])
    w = int(warn) if warn.isdigit() else 0
    until = ""
    for word in continuation.split():
        if word.upper().startswith("TO:") and len(word) == 13:
            until = " UNTIL %d %s %s" % (int(word[6:8]), MONTHS[int(word[3:5])], word[9:13])
    freq = freq.replace("+", "")
    n, i = 1, 0
    while i < len(freq) - 1 and freq[i].isdigit():
        i += 1
    if i and freq[i:] in ("O", "M", "BM", "Q", "SA", "Y", "BA") + tuple(FIXED_DAYS):
        n, freq = int(freq[:i]), freq[i:]
    when = None
    if freq == "O":
        when = "%d %s %d" % (d, MONTHS[m], y)
        until = ""
    elif freq in FIXED_DAYS:
        when = "%d %s %d *%d" % (d, MONTHS[m], y, FIXED_DAYS[freq] * n)
    elif freq in ("M", "BM", "Q", "SA"):
        when = "%d" % d
    elif freq in ("Y", "BA"):
        when = "%d %s" % (d, MONTHS[m])
    else:
        f = freq.upper()
        occ, wd, rest = f[0], f[1:3], f[3:]
        month = ""
        if rest[:3] in [x.upper() for x in MONTHS[1:]]:
            month = " " + rest[:3].capitalize()
        if wd in DAYS:
            day = DAYS[wd]
            when = ("%s 1%s --7" % (day, month)) if occ == "L" else ("%s %d%s" % (day, 1 + 7 * (int(occ) - 1), month))
        elif wd == "BU":
            when = ("1%s --1 OMIT Sat Sun" % month) if occ == "L" else ("Mon Tue Wed Thu Fri %d%s" % (int(occ), month))
        elif wd == "DA":
            when = "1%s --1" % month
    if when is None:
        return None
    return "REM %s +%d%s MSG %s" % (when, w, until, body)


def write_remind_file(event_file, out):
    with open(event_file, "rb") as f:
        lines = f.read().decode("latin-1").split("\r\n")
    count = 0
    with open(out, "w", encoding="latin-1") as o:
        for k, line in enumerate(lines):
            if not line or line.startswith("."):
                continue
            following = lines[k + 1] if k + 1 < len(lines) and lines[k + 1].startswith(".") else ""
            rem = remind_line(line, following[1:])
            if rem:
                o.write(rem + "\n")
                count += 1
    return count


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--lorvet", default=os.path.join(HERE, "..", "build-release", "lorvet"))
    ap.add_argument("--remind", default=shutil.which("remind") or "/usr/bin/remind")
    ap.add_argument("--rounds", type=int, default=9)
    ap.add_argument("--events", type=int, nargs="+", default=[30000])
    args = ap.parse_args()
    lorvet = os.path.abspath(args.lorvet)
    if not os.access(lorvet, os.X_OK):
        sys.exit(f"{lorvet} not found; build it first (see the top of this script)")
    if not os.access(args.remind, os.X_OK):
        sys.exit("remind not found: apt-get install remind")
    work = tempfile.mkdtemp(prefix="lorvet-remind-bench-")
    env = dict(os.environ, TERM="xterm-256color", XDG_CONFIG_HOME=os.path.join(work, "config"))
    env.pop("LORVET", None)
    dat = os.path.join(work, "LORVETER.DAT")
    rem = os.path.join(work, "events.rem")
    print(f"{'events':>7} {'left':>6} {'cat':>7} {'remind -q':>10} {'lorvet':>9} {'ratio':>6} "
          f"{'lorvet RSS':>11} {'file':>9}   (medians of {args.rounds} rounds, ms)")
    try:
        for events in args.events:
            subprocess.run([sys.executable, os.path.join(HERE, "gen_events.py"), str(events), dat], check=True)
            for name in ["LORVETER.HST", "LORVETER.BAK"] + [n for n in os.listdir(work) if n.startswith("LORVETER.HST.PENDING")]:
                if os.path.exists(os.path.join(work, name)):
                    os.remove(os.path.join(work, name))
            open(os.path.join(work, "LORVETER.RUN"), "w").close()
            # Brought up to date once, as after daily use.
            run_on_pty([lorvet], work, env, FIRST_SCREEN_MARK, F3)
            left = write_remind_file(dat, rem)
            size = os.path.getsize(dat)
            lt, rt, ct, rss, lcpu, rcpu = [], [], [], [], [], []
            for _ in range(args.rounds):
                first, _, kb = run_on_pty([lorvet], work, env, FIRST_SCREEN_MARK, F4)
                lt.append(first)
                lcpu.append(run_on_pty.cpu)
                rss.append(kb)
                rt.append(run_on_pty([args.remind, "-q", rem], work, env)[0])
                rcpu.append(run_on_pty.cpu)
                ct.append(run_on_pty(["/bin/sh", "-c", f"cat '{dat}' > /dev/null"], work, env)[0])
            lm, rm, cm = (statistics.median(v) * 1000 for v in (lt, rt, ct))
            print(f"{events:>7} {left:>6} {cm:>7.1f} {rm:>10.1f} {lm:>9.1f} {lm / rm:>6.2f} "
                  f"{statistics.median(rss) / 1024:>8.1f} MB {size / 1048576:>6.2f} MB")
            # On a busy machine the wall clock mostly measures waiting for a processor.
            lc, rc = statistics.median(lcpu) * 1000, statistics.median(rcpu) * 1000
            print(f"{'':>7} processor time of the whole run: remind {rc:.1f} ms, lorvet {lc:.1f} ms "
                  f"(to its end after F4), ratio {lc / rc:.2f}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
