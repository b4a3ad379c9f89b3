"""Runs a program with a pseudo-terminal as its standard input at which nobody types: the
program finds a terminal where someone could answer, but no answer ever comes.
usage: silent_terminal.py <program> [arguments...]"""
import os
import sys

terminal, program_side = os.openpty()
os.dup2(program_side, 0)
os.close(program_side)
# The program keeps the terminal's other side open itself, so that its input neither ends nor
# hangs up while it runs.
os.set_inheritable(terminal, True)
os.execvp(sys.argv[1], sys.argv[1:])
