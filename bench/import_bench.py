#!/usr/bin/env python3
"""Times lorvet --import-ics bringing a calendar of 10,000 events (rules and
one-off events as calendar programs write them: weekly day lists, floating days,
month ends, time zones, alarms) into an empty event file, and once more into the
file that already holds them (every event found present). Target: under 0.5 s.
Usage: bench/import_bench.py [path/to/lorvet] [runs] [events]"""
import datetime
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LORVET = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "lorvet"))
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
EVENTS = int(sys.argv[3]) if len(sys.argv) > 3 else 10000

RULES = [
    None, None, None, None,
    "FREQ=WEEKLY", "FREQ=WEEKLY;BYDAY=MO,WE,FR", "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH",
    "FREQ=DAILY", "FREQ=DAILY;INTERVAL=3", "FREQ=MONTHLY", "FREQ=MONTHLY;BYDAY=2TU",
    "FREQ=MONTHLY;BYDAY=-1FR", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
    "FREQ=MONTHLY;BYMONTHDAY=-1", "FREQ=YEARLY", "FREQ=YEARLY;BYMONTH=9;BYDAY=1MO",
    "FREQ=MONTHLY;INTERVAL=3", "FREQ=WEEKLY;COUNT=20", "FREQ=HOURLY",
]
WORDS = "Dentist Rent Call Team Review Gym Birthday Lunch Report Meeting Taxes Car School".split()


def calendar(n):
    rnd = random.Random(7)
    today = datetime.date.today()
    out = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//bench//import//EN",
           "BEGIN:VTIMEZONE", "TZID:Europe/Berlin", "BEGIN:STANDARD", "DTSTART:19701025T030000",
           "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100",
           "END:STANDARD", "BEGIN:DAYLIGHT", "DTSTART:19700329T020000",
           "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "TZOFFSETFROM:+0100", "TZOFFSETTO:+0200",
           "END:DAYLIGHT", "END:VTIMEZONE"]
    for i in range(n):
        rule = rnd.choice(RULES)
        start = today + datetime.timedelta(days=rnd.randint(-2000, 400) if rule else rnd.randint(1, 700))
        out += ["BEGIN:VEVENT", f"UID:event-{i}@bench", "DTSTAMP:20260101T000000Z"]
        if rnd.random() < 0.5:
            out.append(f"DTSTART;VALUE=DATE:{start:%Y%m%d}")
        else:
            out.append(f"DTSTART;TZID=Europe/Berlin:{start:%Y%m%d}T{rnd.randint(8, 18):02d}{rnd.choice([0, 15, 30]):02d}00")
        if rule:
            out.append("RRULE:" + rule)
        out.append(f"SUMMARY:{rnd.choice(WORDS)} {rnd.choice(WORDS).lower()} {i}")
        if rnd.random() < 0.3:
            out.append("DESCRIPTION:First line of the memo\\, with a comma\\nSecond line")
        if rnd.random() < 0.3:
            out += ["BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER:-P2D", "END:VALARM"]
        out.append("END:VEVENT")
    out.append("END:VCALENDAR")
    return "\r\n".join(out) + "\r\n"


def timed(args, cwd, prepare=None):
    times = []
    for _ in range(RUNS):
        if prepare:
            prepare()
        t0 = time.perf_counter()
        p = subprocess.run(args, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append(time.perf_counter() - t0)
        if p.returncode not in (0, 1):
            sys.exit(p.stderr.decode())
    return statistics.median(times), p.stderr.decode().splitlines()[:2]


def main():
    work = tempfile.mkdtemp(prefix="import-bench-")
    try:
        ics = os.path.join(work, "calendar.ics")
        with open(ics, "w", newline="") as f:
            f.write(calendar(EVENTS))
        dat = os.path.join(work, "EVENTS.DAT")
        env_args = [LORVET, "--import-ics", ics, dat]

        def empty():
            if os.path.exists(dat):
                os.remove(dat)

        first, report = timed(env_args, work, empty)
        again, report2 = timed(env_args, work)
        lines = sum(1 for _ in open(dat, "rb"))
        print(f"{EVENTS} calendar events, {lines} lines written")
        print(f"into an empty file:    {first * 1000:8.1f} ms   ({report[0]})")
        print(f"into the same file:    {again * 1000:8.1f} ms   ({report2[1]})")
        print("target: under 500 ms")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
