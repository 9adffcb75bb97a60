#!/usr/bin/env python3
"""Times whole commands against the first one, in rounds whose order turns each time.

Each round runs every command once, starting at a different one each round (so that none always
runs right after another's I/O), and the median over the rounds of each command's time divided
by the first command's time in that round is printed, with each command's median time. With
--pause, every run waits that many idle seconds first: the cold run a player gets.

Every command runs in FOLDER with its output thrown away; a command that fails stops the bench.
Put each command in one argument; it is split as the shell would split it.

Usage: bench/alternate.py [--rounds N] [--pause S] FOLDER BASE_COMMAND COMMAND...
Example, titleimport against a static I/O floor and an older build:
  bench/alternate.py --rounds 41 /tmp/run "$PWD/io_floor TITLESCR.BMP FLOOR.OUT 32096" \\
      "$PWD/build/titleimport" "/tmp/old/titleimport"
"""
import argparse
import os
import shlex
import statistics
import subprocess
import time


def run(command, folder):
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, _ = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        raise SystemExit(f"{' '.join(command)} failed with status {status}")
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=31)
    parser.add_argument("--pause", type=float, default=0.0, help="idle seconds before each run")
    parser.add_argument("folder")
    parser.add_argument("commands", nargs="+")
    args = parser.parse_args()
    commands = [shlex.split(command) for command in args.commands]
    times = [[] for _ in commands]
    ratios = [[] for _ in commands]
    for round_number in range(args.rounds):
        this_round = [0.0] * len(commands)
        for step in range(len(commands)):
            which = (round_number + step) % len(commands)
            if args.pause:
                time.sleep(args.pause)
            this_round[which] = run(commands[which], args.folder)
        for which, seconds in enumerate(this_round):
            times[which].append(seconds)
            ratios[which].append(seconds / this_round[0])
    mode = f"cold, {args.pause:g} s idle before each run" if args.pause else "back to back"
    print(f"{mode}, {args.rounds} rounds (medians):")
    for which, command in enumerate(args.commands):
        print(f"  {statistics.median(times[which]) * 1e3:8.3f} ms  "
              f"{statistics.median(ratios[which]):6.3f} x the first  {command}")


if __name__ == "__main__":
    main()
