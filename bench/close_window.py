#!/usr/bin/env python3
"""Closes the terminal window on lorvet, as a user does: an interactive shell on a
pseudo-terminal starts lorvet, the user expires an event with F9, and the window
closes (the master side of the terminal goes away). Counts the runs whose work
was lost.

    bench/close_window.py path/to/lorvet [--runs 20]

A run is lost when the expiry is not in the event file; it also counts history
files that do not hold each record once, and half-done files left behind
(.LORVETER.DAT.xxxxxx, LORVETER.HST.PENDING)."""
import argparse
import os
import pty
import re
import select
import shutil
import signal
import sys
import tempfile
import time

F9 = b"\x1b[20~"
DEADLINE = 60.0  # seconds for any one step; only reached when something is wrong
ESCAPES = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]")


def date_in(days):
    return time.strftime("%m/%d/%Y", time.localtime(time.time() + days * 86400))


def shown(output, text):
    """The text appears in what was written, escapes and blanks left out (the
    terminal is sent only the cells that change)."""
    return text.replace(" ", "").encode() in ESCAPES.sub(b"", output).replace(b" ", b"")


def read_until(fd, output, text):
    end = time.monotonic() + DEADLINE
    while not shown(output, text):
        if time.monotonic() > end:
            raise RuntimeError("never shown: " + text)
        if select.select([fd], [], [], 0.05)[0]:
            try:
                output += os.read(fd, 65536)
            except OSError:
                raise RuntimeError("terminal closed before: " + text)
    return output


def gone(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
    except OSError:
        return True
    return stat[stat.rfind(")") + 2] == "Z"


def one_run(binary, workdir):
    """True when the run's work was kept; the history's line count; leftovers."""
    with open(os.path.join(workdir, "LORVETER.DAT"), "w", newline="") as f:
        f.write("%s W 0 Gym\r\n%s O 0 Dentist\r\n" % (date_in(-10), date_in(0)))
    open(os.path.join(workdir, "LORVETER.RUN"), "w").close()
    env = {
        "HOME": os.path.join(workdir, "home"),
        "PATH": "/usr/bin:/bin",
        "PS1": "bench-shell$ ",
        "TERM": "xterm-256color",
        "XDG_CONFIG_HOME": workdir,
        "LORVET": "/ND /NO /NQ",
    }
    os.makedirs(env["HOME"], exist_ok=True)
    shell, fd = pty.fork()
    if shell == 0:
        os.chdir(workdir)
        os.execve("/bin/bash", ["bash", "--norc", "-i"], env)
    try:
        import fcntl, struct, termios

        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        out = read_until(fd, b"", "bench-shell$")
        os.write(fd, b"sh -c 'echo $$ >lorvet.pid; exec %s'\r" % binary.encode())
        out = read_until(fd, out, "Exit&Save")
        out = read_until(fd, out, "Dentist")
        with open(os.path.join(workdir, "lorvet.pid")) as f:
            lorvet = int(f.read())
        os.write(fd, F9)
        read_until(fd, out, "There are no events currently active")
    finally:
        os.close(fd)  # the window closes
    end = time.monotonic() + DEADLINE
    while not gone(lorvet):
        if time.monotonic() > end:
            os.kill(lorvet, signal.SIGKILL)
            break
        time.sleep(0.005)
    os.waitpid(shell, 0)
    with open(os.path.join(workdir, "LORVETER.DAT")) as f:
        kept = "Dentist" not in f.read()
    history = os.path.join(workdir, "LORVETER.HST")
    records = open(history).read().count("\n") if os.path.exists(history) else 0
    left = [n for n in os.listdir(workdir) if n.startswith(".LORVETER.DAT") or "PENDING" in n]
    return kept, records, left


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("lorvet")
    parser.add_argument("--runs", type=int, default=20)
    args = parser.parse_args()
    binary = os.path.abspath(args.lorvet)
    lost = history_wrong = leftovers = 0
    for n in range(args.runs):
        workdir = tempfile.mkdtemp(prefix="lorvet-close-")
        try:
            kept, records, left = one_run(binary, workdir)
        finally:
            shutil.rmtree(workdir, ignore_errors=True)
        lost += not kept
        history_wrong += records != 3
        leftovers += bool(left)
        print("run %d: %s, %d history records%s" % (n + 1, "kept" if kept else "LOST", records,
                                                      ", left " + " ".join(left) if left else ""))
    print("%d runs: %d lost, %d with wrong history, %d with files left" % (args.runs, lost, history_wrong, leftovers))
    return 1 if lost or history_wrong or leftovers else 0


if __name__ == "__main__":
    sys.exit(main())
