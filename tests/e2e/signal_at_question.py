"""Runs a program on a pseudo-terminal and sends it a request to end at one of its questions
("Auswahl"): at the first, or at the first whose box shows the text given with --at, answering
the questions before it with the lines given with --answer, in order. With --at-file the request
comes instead the moment a file of that name pattern appears in the current directory (a
temporary file of a copy under way); should the file come and go between two looks, at the first
question after the answers. A question that comes after the request gets the same signal again,
as a user who insists; with --once it is left to the program, which must end it by itself.
The program's output goes to standard output.
Passes when the program ends by itself with the expected exit code (--exit, 0 unless told) and
no box was shown twice.
usage: signal_at_question.py [--at TEXT | --at-file PATTERN] [--answer LINE]... [--once]
                             [--exit CODE] <program> <signal name>"""
import argparse
import glob
import os
import pty
import re
import select
import signal
import sys
import time

BOUND = 60  # seconds; only a hang reaches it
LOOK = 0.001  # seconds between two looks for the file of --at-file
QUESTION = b"Auswahl"


def read_more(fd, output, timeout):
    """Appends what the program wrote within the timeout; None when it wrote nothing meanwhile,
    False when it has closed the terminal."""
    ready, _, _ = select.select([fd], [], [], max(0.0, timeout))
    if not ready:
        return None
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
    parser.add_argument("--at-file", default="")
    parser.add_argument("--answer", action="append", default=[])
    parser.add_argument("--once", action="store_true")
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
    how = None  # when the request was made
    problem = None
    deadline = time.monotonic() + BOUND
    while time.monotonic() < deadline:
        timeout = deadline - time.monotonic()
        if args.at_file and requests == 0:
            timeout = min(timeout, LOOK)
        if read_more(fd, output, timeout) is False:
            break
        if args.at_file and requests == 0 and glob.glob(args.at_file):
            os.kill(pid, number)
            requests += 1
            how = "when %s appeared" % args.at_file
        while output.count(QUESTION) > asked:
            at = output.index(QUESTION, since) + len(QUESTION)
            box = bytes(output[since:at])
            since, asked = at, asked + 1
            if requests > 0:
                if not args.once:
                    os.kill(pid, number)
                    requests += 1
            elif args.at_file and not answers or not args.at_file and args.at.encode() in box:
                os.kill(pid, number)
                requests += 1
                how = "at a question"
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
    if how:
        sys.stdout.write("(the request was made %s)\n" % how)
    sys.stdout.flush()  # before the verdict, which goes to standard error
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
