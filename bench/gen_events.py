#!/usr/bin/env python3
"""Writes an event file of N events: a mix of fixed, every-n and floating rules,
due dates spread over four years, some memo lines and continuation lines."""
import argparse
import random

FIXED = ["O", "D", "W", "B", "QW", "M", "BM", "Q", "SA", "Y", "BA"]
FLOATING = ["1Mo", "2Tu", "3We", "4Th", "5Fr", "LFr", "LBu", "3Bu", "LDa", "1MoSep",
            "LSaQ", "2SuBM", "1BuSA", "LThNov"]
WORDS = ("Pay rent dentist call mother birthday anniversary insurance renew license "
         "meeting club car service taxes backup plants water visit doctor school "
         "library books return order tickets concert garden review report").split()
CATEGORIES = "ABCHW0123*"


def days_in_month(m, y):
    if m == 2:
        return 29 if (y % 4 == 0 and (y % 100 != 0 or y % 400 == 0)) else 28
    return 30 if m in (4, 6, 9, 11) else 31


def text(rng, lo, hi):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(lo, hi))).capitalize()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("count", type=int)
    ap.add_argument("output")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--first-year", type=int, default=2025)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    with open(a.output, "wb") as out:
        for _ in range(a.count):
            y = a.first_year + rng.randrange(4)
            m = rng.randint(1, 12)
            d = rng.randint(1, days_in_month(m, y))
            kind = rng.random()
            if kind < 0.6:
                freq = rng.choice(FIXED)
            elif kind < 0.8:
                freq = str(rng.randint(2, 12)) + rng.choice(FIXED[1:])
            else:
                freq = rng.choice(FLOATING)
            if rng.random() < 0.1:
                freq += "+"
            warn = rng.choice([0, 0, 1, 3, 7, 14, 30])
            w = "W" if rng.random() < 0.15 else " "
            body = text(rng, 1, 6)
            if rng.random() < 0.2:
                body += "\x1c" + text(rng, 2, 8)
            if rng.random() < 0.05:
                body += "\x1c" + text(rng, 2, 8)
            line = "%02d/%02d/%04d %-8s%04d%s %s" % (m, d, y, freq[:8], warn, w, body)
            out.write(line.encode("latin-1") + b"\r\n")
            cont = []
            if rng.random() < 0.05:
                cont.append("To:%02d/%02d/%04d" % (rng.randint(1, 12), rng.randint(1, 28),
                                                   a.first_year + 4 + rng.randrange(3)))
            if rng.random() < 0.3:
                cont.append("Cat:" + rng.choice(CATEGORIES))
            if cont:
                out.write(("." + " ".join(cont)).encode("latin-1") + b"\r\n")


if __name__ == "__main__":
    main()
