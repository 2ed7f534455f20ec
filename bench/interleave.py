#!/usr/bin/python3
"""Runs commands in turn, A B C A B C ..., so that whatever else the machine does at a moment
falls on all of them alike, and prints each one's median wall time; then runs each once more
under GNU time for its peak RSS (a child's peak counts the memory of the process that started it
until it runs the command, so a small starter is used, not this script).

    bench/interleave.py [--runs N] [--warmup N] [--prepare CMD] -- CMD [-- CMD]...

Each CMD is a program and its arguments (no shell); --prepare runs through the shell before every
run of every command, outside the timing (to remove an output, say). A command's exit status is
not checked: some tools exit with a status of their own after writing their file. Prints one line
a command: `median_seconds peak_rss_kib`, in the order given.
"""
import argparse
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(command, prepare):
    if prepare:
        subprocess.run(prepare, shell=True, check=True)
    started = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - started


def peak_rss(command, prepare):
    if prepare:
        subprocess.run(prepare, shell=True, check=True)
    with tempfile.NamedTemporaryFile('r') as report:
        subprocess.run(['/usr/bin/time', '-f', '%M', '-o', report.name] + command,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(report.read().split()[-1])


def main():
    argv = sys.argv[1:]
    if '--' not in argv:
        sys.exit('usage: interleave.py [--runs N] [--warmup N] [--prepare CMD] -- CMD [-- CMD]...')
    split = argv.index('--')
    parser = argparse.ArgumentParser()
    parser.add_argument('--runs', type=int, default=10)
    parser.add_argument('--warmup', type=int, default=2)
    parser.add_argument('--prepare', default='')
    args = parser.parse_args(argv[:split])
    commands, current = [], []
    for word in argv[split + 1:]:
        if word == '--':
            commands.append(current)
            current = []
        else:
            current.append(word)
    commands.append(current)

    for _ in range(args.warmup):
        for command in commands:
            run_once(command, args.prepare)
    times = [[] for _ in commands]
    for _ in range(args.runs):
        for i, command in enumerate(commands):
            times[i].append(run_once(command, args.prepare))
    for i, command in enumerate(commands):
        print(f'{statistics.median(times[i]):.6f} {peak_rss(command, args.prepare)}')


if __name__ == '__main__':
    main()
