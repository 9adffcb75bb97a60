#!/usr/bin/env python3
"""Times build/titleimport and `build/titlekit fix` against a program that does only the same I/O.

For each picture it writes a bitmap into a scratch folder: for the import a random 16-colour one,
for titlekit fix a 24-bit one, photo-like or noise (made by make_true_colour_bitmap). It then runs
the tool and io_floor (read the input whole, write as many bytes as the tool writes to a
temporary file, fsync, rename) alternately, and prints the median of tool / floor over the runs,
plus the tool's peak resident memory against the input's size.

Usage: bench/compare_process.py [--runs N] [--kit TITLEKIT] [TOOL] [IO_FLOOR]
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
    parser.add_argument("--kit", default=os.path.join(ROOT, "build", "titlekit"))
    parser.add_argument("--generator", default=os.path.join(ROOT, "build-bench", "bench",
                                                            "make_true_colour_bitmap"))
    parser.add_argument("--fix-only", action="store_true", help="time only titlekit fix")
    args = parser.parse_args()
    print(f"processor: {processor()}")
    if not args.fix_only:
        time_import(args)
    time_fix(args)


def compare(tool, floor, folder, runs):
    """The median of tool / floor over alternating runs."""
    ratios = []
    for _ in range(runs):
        tool_time = run(tool, folder)
        floor_time = run(floor, folder)
        ratios.append(tool_time / floor_time)
    return statistics.median(ratios)


def memory_text(tool, folder, size, bound=None):
    peak = peak_memory(tool, folder)
    if peak is None:
        return "; peak memory not measured (needs GNU time, Debian's 'time')"
    text = (f"; peak resident memory {peak / 2**20:.1f} MiB for a {size / 2**20:.2f} MiB input "
            f"({peak / size:.2f} x)")
    if bound is not None:
        text += f", bound {bound / 2**20:.1f} MiB"
    return text


def time_fix(args):
    """titlekit fix on 24-bit pictures, against a floor that reads the input and writes as many
    bytes as fix writes: by default (fitted to 320 x 200, dithered as auto chooses) and with
    --dither none --keep-size (every pixel by the colour rule, at its own size)."""
    cases = [(320, 200, "photo"), (8192, 8192, "photo"), (8192, 8192, "noise")]
    variants = [("default", [], False), ("--dither none --keep-size",
                                         ["--dither", "none", "--keep-size"], True)]
    for width, height, kind in cases:
        with tempfile.TemporaryDirectory(dir=os.path.join(ROOT, "build-bench")) as folder:
            picture = os.path.join(folder, "picture.bmp")
            subprocess.run([args.generator, kind, str(width), str(height), picture], check=True)
            for name, options, own_size in variants:
                out_width, out_height = (width, height) if own_size else (320, 200)
                padded = (out_width + 7) // 8 * 8
                output_bytes = 118 + padded // 2 * out_height
                floor = [args.io_floor, picture, os.path.join(folder, "FLOOR.OUT"),
                         str(output_bytes)]
                tool = [args.kit, "fix", "--force"] + options + ["picture.bmp", "TITLESCR.BMP"]
                ratio = compare(tool, floor, folder, args.runs)
                size = os.path.getsize(picture)
                print(f"titlekit fix {name}, {width} x {height} 24-bit {kind}: median time ratio "
                      f"tool / I/O floor {ratio:.2f} over {args.runs} alternating runs"
                      + memory_text(tool, folder, size, 3 * size + 8 * 2**20))


def time_import(args):
    cases = [(320, 200, "EGA palette", list(range(16))), (8192, 8192, "EGA palette", list(range(16))),
             (320, 200, "reordered palette", REORDERED), (8192, 8192, "reordered palette", REORDERED)]
    for width, height, palette_name, order in cases:
        with tempfile.TemporaryDirectory(dir=os.path.join(ROOT, "build-bench")) as folder:
            bitmap = os.path.join(folder, "TITLESCR.BMP")
            write_bitmap(bitmap, width, height, order)
            archive_bytes = width // 2 * height + 96
            floor = [args.io_floor, bitmap, os.path.join(folder, "FLOOR.OUT"), str(archive_bytes)]
            ratio = compare([args.tool], floor, folder, args.runs)
            size = os.path.getsize(bitmap)
            print(f"{width} x {height}, {palette_name}: median time ratio tool / I/O floor "
                  f"{ratio:.2f} over {args.runs} alternating runs"
                  + memory_text([args.tool], folder, size))


def processor():
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown"


if __name__ == "__main__":
    main()
