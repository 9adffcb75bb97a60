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


EGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
# The order ImageMagick writes: every pixel is renumbered, the slowest path of the import.
REORDERED = [0, 8, 4, 6, 12, 2, 10, 14, 1, 9, 5, 13, 3, 11, 7, 15]


def write_bitmap(path, width, height, order):
    row = width // 2
    offset = 14 + 40 + 64
    header = b"BM" + struct.pack("<IHHI", offset + row * height, 0, 0, offset)
    header += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, row * height, 2835, 2835, 16, 16)
    palette = b"".join(struct.pack("<I", EGA[number]) for number in order)
    with open(path, "wb") as out:
        out.write(header + palette + os.urandom(row * height))


def run(command, folder):
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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
    cases = [(320, 200, "EGA palette", list(range(16))), (8192, 8192, "EGA palette", list(range(16))),
             (320, 200, "reordered palette", REORDERED), (8192, 8192, "reordered palette", REORDERED)]
    for width, height, palette_name, order in cases:
        with tempfile.TemporaryDirectory(dir=os.path.join(ROOT, "build-bench")) as folder:
            bitmap = os.path.join(folder, "TITLESCR.BMP")
            write_bitmap(bitmap, width, height, order)
            archive_bytes = width // 2 * height + 96
            floor = [args.io_floor, bitmap, os.path.join(folder, "FLOOR.OUT"), str(archive_bytes)]
            ratios = []
            for _ in range(args.runs):
                tool_time = run([args.tool], folder)
                floor_time = run(floor, folder)
                ratios.append(tool_time / floor_time)
            size = os.path.getsize(bitmap)
            line = (f"{width} x {height}, {palette_name}: median time ratio tool / I/O floor "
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
