#!/usr/bin/env python3
"""Times build/titleimport against a program that does only the same I/O.

For each picture size it writes a random 16-colour bitmap into a scratch folder, then runs the
tool and io_floor (read the bitmap whole, write as many bytes as the archive to a temporary
file, fsync, rename) alternately, and prints the median of tool / floor over the runs, plus the
tool's peak resident memory against the bitmap's size.

Usage: bench/compare_process.py [--runs N] [TOOL] [IO_FLOOR]
"""
import argparse
import os
import statistics
import struct
import subprocess
import tempfile
import time

GNU_TIME = "/usr/bin/time"
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def write_bitmap(path, width, height):
    row = width // 2
    offset = 14 + 40 + 64
    header = b"BM" + struct.pack("<IHHI", offset + row * height, 0, 0, offset)
    header += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, row * height, 2835, 2835, 16, 16)
    palette = bytes(64)
    with open(path, "wb") as out:
        out.write(header + palette + os.urandom(row * height))


def run(command, folder):
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL)
    _, status, _ = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        raise SystemExit(f"{command[0]} failed with status {status}")
    return elapsed


def peak_memory(command, folder):
    """The tool's own peak resident memory, from GNU time: a child's rusage from here would
    count this interpreter's pages from before the exec."""
    if not os.path.exists(GNU_TIME):
        return None
    report = subprocess.run([GNU_TIME, "-f", "%M"] + command, cwd=folder, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    return int(report.stderr.strip().splitlines()[-1]) * 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("tool", nargs="?", default=os.path.join(ROOT, "build", "titleimport"))
    parser.add_argument("io_floor", nargs="?",
                        default=os.path.join(ROOT, "build-bench", "bench", "io_floor"))
    args = parser.parse_args()
    print(f"processor: {processor()}")
    for width, height in [(320, 200), (8192, 8192)]:
        with tempfile.TemporaryDirectory(dir=os.path.join(ROOT, "build-bench")) as folder:
            bitmap = os.path.join(folder, "TITLESCR.BMP")
            write_bitmap(bitmap, width, height)
            archive_bytes = width // 2 * height + 96
            floor = [args.io_floor, bitmap, os.path.join(folder, "FLOOR.OUT"), str(archive_bytes)]
            ratios = []
            for _ in range(args.runs):
                tool_time = run([args.tool], folder)
                floor_time = run(floor, folder)
                ratios.append(tool_time / floor_time)
            size = os.path.getsize(bitmap)
            line = (f"{width} x {height}: median time ratio tool / I/O floor "
                    f"{statistics.median(ratios):.2f} over {args.runs} alternating runs")
            peak = peak_memory([args.tool], folder)
            if peak is None:
                line += "; peak memory not measured (needs GNU time, Debian's 'time')"
            else:
                line += (f"; peak resident memory {peak / 2**20:.1f} MiB for a "
                         f"{size / 2**20:.2f} MiB bitmap ({peak / size:.2f} x)")
            print(line)


def processor():
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown"


if __name__ == "__main__":
    main()
