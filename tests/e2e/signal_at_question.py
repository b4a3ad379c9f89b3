"""Runs a program on a pseudo-terminal, waits until it asks at the terminal ("Auswahl"), sends
it the named signal and waits for its end; the program's output goes to standard output.
Passes when the program ends by itself with exit code 0.
usage: signal_at_question.py <program> <signal name>"""
import os
import pty
import select
import signal
import sys
import time

BOUND = 60  # seconds; only a hang reaches it


def read_until(fd, done, output):
    deadline = time.monotonic() + BOUND
    while not done(output):
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            return False
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the terminal's other side has closed: the program has ended
            return done(output)
        if not chunk:
            return done(output)
        output += chunk
    return True


def main():
    program, signal_name = sys.argv[1], sys.argv[2]
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(program, [program])
    output = bytearray()
    asked = read_until(fd, lambda seen: b"Auswahl" in seen, output)
    if asked:
        os.kill(pid, getattr(signal, signal_name))
        read_until(fd, lambda seen: False, output)
    else:
        os.kill(pid, signal.SIGKILL)
    _, status = os.waitpid(pid, 0)
    sys.stdout.write(output.decode("utf-8", "replace") + "\n")
    if not asked:
        sys.exit("the program asked nothing at the terminal")
    if not os.WIFEXITED(status):
        sys.exit("the program was ended by signal %d" % os.WTERMSIG(status))
    if os.WEXITSTATUS(status) != 0:
        sys.exit("exit code %d" % os.WEXITSTATUS(status))


main()
