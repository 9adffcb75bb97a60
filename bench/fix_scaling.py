#!/usr/bin/env python3
"""Whether `titlekit fix` costs as much a pixel at 16384 x 16384 as at 8192 x 8192.

compare_process.py times one case after another, so a swing in the machine's load between the
cases shows as a difference between the sizes. Here the two sizes alternate, run for run, and
the medians of each size's nanoseconds a pixel are compared: back to back, and cold (an idle
pause before every run). Both pictures are photo-like 24-bit bitmaps from
make_true_colour_bitmap; each run writes its own output (--force).

Usage: bench/fix_scaling.py [--runs N] [--cold-runs N] [--pause S] [--option OPTION ...]
                            [--sizes SMALL LARGE] [--kit KIT] [--generator GENERATOR]
--option is given to `titlekit fix` (by default: none, so fix fits to the screen and dithers
as auto chooses; give --option=--keep-size --option=--dither --option=none for every pixel
at its own size).
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def timed(command, folder):
    start = time.perf_counter()
    subprocess.run(command, cwd=folder, check=True, stdout=subprocess.DEVNULL,
                   stdin=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--cold-runs", type=int, default=5)
    parser.add_argument("--pause", type=float, default=5.0)
    parser.add_argument("--option", action="append", default=[])
    parser.add_argument("--sizes", type=int, nargs=2, default=[8192, 16384])
    parser.add_argument("--kit", default=os.path.join(ROOT, "build", "titlekit"))
    parser.add_argument("--generator", default=os.path.join(ROOT, "build-bench", "bench",
                                                            "make_true_colour_bitmap"))
    args = parser.parse_args()
    os.makedirs(os.path.join(ROOT, "build-bench"), exist_ok=True)
    with tempfile.TemporaryDirectory(dir=os.path.join(ROOT, "build-bench")) as folder:
        commands = []
        for side in args.sizes:
            name = f"picture-{side}.bmp"
            subprocess.run([args.generator, "photo", str(side), str(side),
                            os.path.join(folder, name)], check=True)
            commands.append(([args.kit, "fix", "--force"] + args.option +
                             [name, f"OUT-{side}.BMP"], side * side))
        for command, _ in commands:
            timed(command, folder)  # the file into the page cache
        print("titlekit fix " + " ".join(args.option) + ": ns a pixel, "
              f"{args.sizes[0]} and {args.sizes[1]} alternating")
        for mode, runs, pause in (("back to back", args.runs, 0),
                                  ("cold", args.cold_runs, args.pause)):
            if runs <= 0:
                continue
            per_pixel = [[] for _ in commands]
            for _ in range(runs):
                for i, (command, pixels) in enumerate(commands):
                    if pause:
                        time.sleep(pause)
                    per_pixel[i].append(timed(command, folder) / pixels * 1e9)
            small, large = (statistics.median(values) for values in per_pixel)
            print(f"  {mode}: {small:.2f} and {large:.2f} ns a pixel (medians of {runs}): "
                  f"{large / small:.2f} x")


if __name__ == "__main__":
    main()
