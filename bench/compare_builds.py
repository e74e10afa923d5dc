#!/usr/bin/env python3
"""Two builds of lorvet side by side, in alternating rounds, on one generated
file of 30,000 events (gen_events.py), so that a busy machine slows both alike:

  steady   the first full screen of the file brought up to date once (F4 ends),
           and remind -q on the equivalent calendar when remind is installed
           (apt-get install remind; see remind_bench.py);
  first    the first full screen of the file as generated, with its backlog of
           passed occurrences written to the history (F4 ends);
  F3       the same first run ended with F3 under /NH: the save and the exit;
  RSS      lorvet's resident size 0.3 s after the first screen (steady).

Prints the medians and the ratio B / A.
Usage: bench/compare_builds.py OLD/lorvet NEW/lorvet [--rounds N] [--events N]"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import remind_bench as rb  # noqa: E402


def fresh(work, source):
    shutil.copy(source, os.path.join(work, "LORVETER.DAT"))
    for name in ["LORVETER.HST", "LORVETER.BAK"] + [n for n in os.listdir(work) if n.startswith("LORVETER.HST.PENDING")]:
        if os.path.exists(os.path.join(work, name)):
            os.remove(os.path.join(work, name))
    open(os.path.join(work, "LORVETER.RUN"), "w").close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("a")
    ap.add_argument("b")
    ap.add_argument("--rounds", type=int, default=9)
    ap.add_argument("--events", type=int, default=30000)
    args = ap.parse_args()
    builds = [os.path.abspath(args.a), os.path.abspath(args.b)]
    remind = shutil.which("remind")
    root = tempfile.mkdtemp(prefix="lorvet-compare-")
    try:
        source = os.path.join(root, "source.dat")
        subprocess.run([sys.executable, os.path.join(HERE, "gen_events.py"), str(args.events), source], check=True)
        dirs = {}
        for k in ("steadyA", "steadyB", "firstA", "firstB"):
            dirs[k] = os.path.join(root, k)
            os.mkdir(dirs[k])
        env = {k: dict(os.environ, TERM="xterm-256color", XDG_CONFIG_HOME=os.path.join(d, "config"))
               for k, d in dirs.items()}
        for e in env.values():
            e.pop("LORVET", None)
        # The steady file: brought up to date once by build A (both read the same file).
        fresh(dirs["steadyA"], source)
        rb.run_on_pty([builds[0]], dirs["steadyA"], env["steadyA"], rb.FIRST_SCREEN_MARK, rb.F3)
        for name in ("LORVETER.DAT", "LORVETER.HST"):
            shutil.copy(os.path.join(dirs["steadyA"], name), os.path.join(dirs["steadyB"], name))
        open(os.path.join(dirs["steadyB"], "LORVETER.RUN"), "w").close()
        rem = os.path.join(root, "events.rem")
        rb.write_remind_file(os.path.join(dirs["steadyA"], "LORVETER.DAT"), rem)
        res = {k: [] for k in ("steady0", "steady1", "first0", "first1", "f3_0", "f3_1", "rss0", "rss1", "remind",
                               "cpu_steady0", "cpu_steady1", "cpu_first0", "cpu_first1", "cpu_remind")}
        for rnd in range(args.rounds):
            order = (0, 1) if rnd % 2 == 0 else (1, 0)
            for i in order:
                tag = "AB"[i]
                first, _, kb = rb.run_on_pty([builds[i]], dirs["steady" + tag], env["steady" + tag],
                                             rb.FIRST_SCREEN_MARK, rb.F4, settle=0.3)
                res[f"steady{i}"].append(first)
                res[f"cpu_steady{i}"].append(rb.run_on_pty.cpu)
                res[f"rss{i}"].append(kb)
            if remind:
                res["remind"].append(rb.run_on_pty([remind, "-q", rem], root, env["steadyA"])[0])
                res["cpu_remind"].append(rb.run_on_pty.cpu)
            for i in order:
                tag = "AB"[i]
                fresh(dirs["first" + tag], source)
                first, _, _ = rb.run_on_pty([builds[i]], dirs["first" + tag], env["first" + tag],
                                            rb.FIRST_SCREEN_MARK, rb.F4)
                res[f"first{i}"].append(first)
                res[f"cpu_first{i}"].append(rb.run_on_pty.cpu)
            for i in order:
                tag = "AB"[i]
                fresh(dirs["first" + tag], source)
                first, end, _ = rb.run_on_pty([builds[i], "/NH"], dirs["first" + tag], env["first" + tag],
                                              rb.FIRST_SCREEN_MARK, rb.F3)
                res[f"f3_{i}"].append(end - first)
        med = {k: statistics.median(v) for k, v in res.items() if v}
        print(f"{'median of ' + str(args.rounds):<24} {'A':>9} {'B':>9} {'B/A':>6}")
        for label, key in (("steady first screen ms", "steady"), ("first run, first screen", "first"),
                           ("F3 save and exit ms", "f3_"), ("CPU steady run (F4) ms", "cpu_steady"),
                           ("CPU first run (F4) ms", "cpu_first")):
            a, b = med[f"{key}0"], med[f"{key}1"]
            print(f"{label:<24} {a * 1000:>9.1f} {b * 1000:>9.1f} {b / a:>6.2f}")
        print(f"{'RSS at first screen MB':<24} {med['rss0'] / 1024:>9.1f} {med['rss1'] / 1024:>9.1f}")
        if remind:
            r = med["remind"]
            print(f"{'remind -q ms':<24} {r * 1000:>9.1f}   steady/remind: A {med['steady0'] / r:.2f}  "
                  f"B {med['steady1'] / r:.2f}")
            rc = med["cpu_remind"]
            print(f"{'CPU remind -q ms':<24} {rc * 1000:>9.1f}   CPU steady/remind: A {med['cpu_steady0'] / rc:.2f}  "
                  f"B {med['cpu_steady1'] / rc:.2f}")
        print(f"file {os.path.getsize(os.path.join(dirs['steadyA'], 'LORVETER.DAT')) / 1048576:.2f} MB")
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
