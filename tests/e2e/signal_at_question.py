"""Runs a program on a pseudo-terminal and sends it a request to end at one of its questions
("Auswahl"): at the first, or at the first whose box shows the text given with --at, answering
the questions before it with the lines given with --answer, in order. A question that comes after
the request gets the same signal again, as a user who insists. The program's output goes to
standard output.
Passes when the program ends by itself with the expected exit code (--exit, 0 unless told) and
no box was shown twice.
usage: signal_at_question.py [--at TEXT] [--answer LINE]... [--exit CODE] <program> <signal name>"""
import argparse
import os
import pty
import re
import select
import signal
import sys
import time

BOUND = 60  # seconds; only a hang reaches it
QUESTION = b"Auswahl"


def read_more(fd, output, deadline):
    """Appends what the program wrote; False when it has closed the terminal or the bound has
    passed."""
    ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
    if not ready:
        return False
    try:
        chunk = os.read(fd, 4096)
    except OSError:  # the terminal's other side has closed: the program has ended
        return False
    output += chunk
    return bool(chunk)


def box_lines(output):
    """The first line of each box and dialog the program showed: "[caption] ..."; a box that
    follows a question left unanswered begins on the question's line."""
    text = output.decode("utf-8", "replace").replace("\r", "")
    lines = re.sub(r"Auswahl 1-\d+ \[[^]\n]*\]: ", "\n", text).split("\n")
    return [line for line in lines if line.startswith("[")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--at", default="")
    parser.add_argument("--answer", action="append", default=[])
    parser.add_argument("--exit", type=int, default=0)
    parser.add_argument("program")
    parser.add_argument("signal_name")
    args = parser.parse_args()
    number = getattr(signal, args.signal_name)
    answers = list(args.answer)

    pid, fd = pty.fork()
    if pid == 0:
        os.execv(args.program, [args.program])
    output = bytearray()
    asked = 0  # questions seen
    since = 0  # where the output after the last question seen begins
    requests = 0
    problem = None
    deadline = time.monotonic() + BOUND
    while read_more(fd, output, deadline):
        while output.count(QUESTION) > asked:
            at = output.index(QUESTION, since) + len(QUESTION)
            box = bytes(output[since:at])
            since, asked = at, asked + 1
            if requests > 0 or args.at.encode() in box:
                os.kill(pid, number)
                requests += 1
            elif answers:
                os.write(fd, answers.pop(0).encode() + b"\n")
            else:
                problem = "no box showed '%s'" % args.at
                os.kill(pid, signal.SIGKILL)
    if time.monotonic() >= deadline:
        problem = problem or "the program did not end"
        os.kill(pid, signal.SIGKILL)
    _, status = os.waitpid(pid, 0)
    sys.stdout.write(output.decode("utf-8", "replace") + "\n")
    if problem:
        sys.exit(problem)
    if requests == 0:
        sys.exit("the program asked nothing at the terminal")
    if not os.WIFEXITED(status):
        sys.exit("the program was ended by signal %d" % os.WTERMSIG(status))
    if os.WEXITSTATUS(status) != args.exit:
        sys.exit("exit code %d" % os.WEXITSTATUS(status))
    shown = box_lines(output)
    twice = sorted({line for line in shown if shown.count(line) > 1})
    if twice:
        sys.exit("shown twice: %s" % "; ".join(twice))


main()
