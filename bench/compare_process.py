#!/usr/bin/env python3
"""Times the whole programs against a program that does only the same I/O, and against peers.

Cases:
- import: build/titleimport on random 16-colour bitmaps (EGA palette in its usual order, or in
  another order so that every pixel is renumbered); peer: netpbm's `bmptopnm | ppmtoilbm`.
- fix: `build/titlekit fix` on 24-bit pictures that make_true_colour_bitmap draws, photo-like or
  noise; peers: Pillow and ImageMagick, each with Floyd-Steinberg to the 16 EGA colours.
- check: `titlekit check` on a 16-colour bitmap and on the archive titleimport makes of it.
- export: `titlekit export` of that archive.

The floor is io_floor: it reads the input whole and writes as many bytes as the tool writes to a
temporary file, flushes and renames it (`check` writes nothing, so its floor only reads).

Each case is timed twice. Back to back: the tool, the floor and every peer run in each round, the
tool before the floor in even rounds and after it in odd ones, and the median of tool / floor (and
of peer / tool) over the rounds is printed. Cold: the same, with an
idle pause (--pause seconds, 5 by default) before every run of either side, since the first run
after the machine has been idle is what a player gets; on a virtual machine that hands idle
memory back to its host, fresh pages (huge pages most of all) are slower to fault in then.
The tool's peak resident memory (GNU time) is printed against its input's size.

On a machine shared with others, ratios of alternating runs hold where single times swing.

Usage: bench/compare_process.py [--runs N] [--cold-runs N] [--pause S]
                                [--only WORD ...] [--fix-option OPTION ...] [TOOL] [IO_FLOOR]
--only keeps the cases whose name holds one of the words ("import", "fix", "check", "export",
"1024", "16384"...); --fix-option is given to `titlekit fix` (for example its dithering option).
"""
import argparse
import os
import shutil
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

PILLOW_FIX = """
import sys
from PIL import Image
Image.MAX_IMAGE_PIXELS = None  # the pictures here are large on purpose
dither = getattr(Image, "Dither", Image).FLOYDSTEINBERG
palette = Image.new("P", (1, 1))
palette.putpalette([c >> s & 255 for c in %r for s in (16, 8, 0)] + [0] * 720)
Image.open(sys.argv[1]).convert("RGB").quantize(colors=16, palette=palette, dither=dither).save(
    sys.argv[2])
""" % (EGA,)

MAGICK_POLICY = """<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
"""


def write_bitmap(path, width, height, order):
    row = width // 2
    offset = 14 + 40 + 64
    header = b"BM" + struct.pack("<IHHI", offset + row * height, 0, 0, offset)
    header += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, row * height, 2835, 2835, 16, 16)
    palette = b"".join(struct.pack("<I", EGA[number]) for number in order)
    with open(path, "wb") as out:
        out.write(header + palette + os.urandom(row * height))


def write_ega_swatch(path):
    """The 16 EGA colours as a 16 x 1 24-bit bitmap: ImageMagick's -remap palette."""
    row = b"".join(struct.pack("<BBB", c & 255, c >> 8 & 255, c >> 16) for c in EGA)
    header = b"BM" + struct.pack("<IHHI", 54 + len(row), 0, 0, 54)
    header += struct.pack("<IiiHHIIiiII", 40, 16, 1, 1, 24, 0, len(row), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + row)


def run(command, folder, must_succeed=True):
    """Seconds the command took, or None when a peer failed."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, _ = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        if must_succeed:
            raise SystemExit(f"{' '.join(command)} failed with status {status}")
        return None
    return elapsed


def peak_memory(command, folder):
    """The tool's own peak resident memory, from GNU time: a child's rusage from here would
    count this interpreter's pages from before the exec."""
    if not os.path.exists(GNU_TIME):
        return None
    report = subprocess.run([GNU_TIME, "-f", "%M"] + command, cwd=folder, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    return int(report.stderr.strip().splitlines()[-1]) * 1024


class Case:
    def __init__(self, name, tool, floor, input_path, peers=(), bound=None, pixels=None):
        self.name, self.tool, self.floor, self.input_path = name, tool, floor, input_path
        self.peers = [peer for peer in peers if peer is not None]
        self.bound, self.pixels = bound, pixels


def measure(case, folder, rounds, pause):
    """Alternating rounds, every peer in every round; returns the median tool / floor, the median
    tool time, and for each peer the median peer / tool (None when it failed). The tool runs
    before the floor in even rounds and after it in odd ones, so that neither always gets the
    caches the other left; the peers follow, in turn reversed."""
    ratios, tool_times = [], []
    peer_ratios = {name: [] for name, _ in case.peers}
    failed = set()
    for round_number in range(rounds):
        sides = [("tool", case.tool), ("floor", case.floor)]
        peers = [peer for peer in case.peers if peer[0] not in failed]
        if round_number % 2:
            sides.reverse()
            peers.reverse()
        times = {}
        for name, command in sides + peers:
            if pause:
                time.sleep(pause)
            elapsed = run(command, folder, must_succeed=name in ("tool", "floor"))
            if elapsed is None:
                failed.add(name)
            else:
                times[name] = elapsed
        ratios.append(times["tool"] / times["floor"])
        tool_times.append(times["tool"])
        for name, _ in peers:
            if name in times:
                peer_ratios[name].append(times[name] / times["tool"])
    peers = {name: (None if name in failed else statistics.median(values))
             for name, values in peer_ratios.items() if name in failed or values}
    return statistics.median(ratios), statistics.median(tool_times), peers


def report(case, folder, args):
    line = f"{case.name}:"
    for mode, rounds, pause in (("back to back", args.runs, 0),
                                ("cold", args.cold_runs, args.pause)):
        if rounds == 0:
            continue
        ratio, seconds, peers = measure(case, folder, rounds, pause)
        line += f"\n  {mode}: tool / floor {ratio:.2f} (median of {rounds}), tool {seconds * 1e3:.1f} ms"
        if case.pixels:
            line += f" ({seconds * 1e9 / case.pixels:.2f} ns a pixel)"
        for name, peer in peers.items():
            line += f"; {name} / tool " + ("failed" if peer is None else f"{peer:.1f}")
    size = os.path.getsize(case.input_path)
    peak = peak_memory(case.tool, folder)
    if peak is None:
        line += "\n  peak memory not measured (needs GNU time, Debian's 'time')"
    else:
        line += (f"\n  peak resident memory {peak / 2**20:.1f} MiB for a {size / 2**20:.2f} MiB "
                 f"input ({peak / size:.2f} x)")
        if case.bound is not None:
            line += f", bound {case.bound / 2**20:.1f} MiB"
    print(line, flush=True)


def netpbm_peer(bitmap):
    if shutil.which("bmptopnm") is None or shutil.which("ppmtoilbm") is None:
        return None
    return ("netpbm bmptopnm | ppmtoilbm",
            ["sh", "-c", f"bmptopnm '{bitmap}' | ppmtoilbm -nocompress > PEER.IFF"])


def fix_peers(picture, folder):
    peers = []
    if subprocess.run(["/usr/bin/python3", "-c", "import PIL"], stderr=subprocess.DEVNULL).returncode == 0:
        peers.append(("Pillow", ["/usr/bin/python3", "-c", PILLOW_FIX, picture, "PILLOW.BMP"]))
    if os.path.exists("/usr/bin/convert"):
        swatch = os.path.join(folder, "ega.bmp")
        write_ega_swatch(swatch)
        # Debian's policy caps ImageMagick at 256 MiB and 128 M pixels, which refuses an 8192 x
        # 8192 picture; a policy file of our own raises the caps.
        with open(os.path.join(folder, "policy.xml"), "w") as policy:
            policy.write(MAGICK_POLICY)
        peers.append(("ImageMagick", ["env", f"MAGICK_CONFIGURE_PATH={folder}", "/usr/bin/convert",
                                      picture, "-dither", "FloydSteinberg", "-remap", swatch,
                                      "-type", "Palette", "BMP3:MAGICK.BMP"]))
    return peers


def wanted(args, name):
    return not args.only or any(word in name for word in args.only)


def import_cases(args, folder):
    sizes = [(320, 200), (1024, 768), (8192, 8192)]
    for width, height in sizes:
        for palette_name, order in (("EGA palette", list(range(16))), ("reordered palette", REORDERED)):
            name = f"import {width} x {height}, {palette_name}"
            if not wanted(args, name):
                continue
            bitmap = os.path.join(folder, "TITLESCR.BMP")
            write_bitmap(bitmap, width, height, order)
            archive_bytes = width // 2 * height + 96
            floor = [args.io_floor, bitmap, os.path.join(folder, "FLOOR.OUT"), str(archive_bytes)]
            yield Case(name, [args.tool], floor, bitmap,
                       [netpbm_peer(bitmap)], pixels=width * height)


def fix_cases(args, folder):
    cases = [(320, 200, "photo"), (8192, 8192, "photo"), (8192, 8192, "noise"),
             (16384, 16384, "photo")]
    for width, height, kind in cases:
        name = f"fix {width} x {height} 24-bit {kind}"
        default_name = f"fix (default: fitted, auto) {width} x {height} 24-bit {kind}"
        if not wanted(args, name) and not wanted(args, default_name):
            continue
        picture = os.path.join(folder, "picture.bmp")
        subprocess.run([args.generator, kind, str(width), str(height), picture], check=True)
        size = os.path.getsize(picture)
        # By default: fitted to 320 x 200 and dithered as auto chooses (diffusion for these).
        floor = [args.io_floor, picture, os.path.join(folder, "FLOOR.OUT"), str(118 + 160 * 200)]
        yield Case(default_name,
                   [args.kit, "fix", "--force"] + args.fix_option + ["picture.bmp", "TITLESCR.BMP"],
                   floor, picture, bound=3 * size + 8 * 2**20, pixels=width * height)
        padded = (width + 7) // 8 * 8
        output_bytes = 118 + padded // 2 * height
        floor = [args.io_floor, picture, os.path.join(folder, "FLOOR.OUT"), str(output_bytes)]
        # At its own size, so the floor writes what fix writes; every pixel by the colour rule.
        tool = ([args.kit, "fix", "--force", "--keep-size", "--dither", "none"] + args.fix_option
                + ["picture.bmp", "TITLESCR.BMP"])
        yield Case(name, tool, floor, picture,
                   fix_peers(picture, folder), bound=3 * size + 8 * 2**20, pixels=width * height)


def kit_reading_cases(args, folder):
    for width, height in [(320, 200), (8192, 8192)]:
        if not any(wanted(args, f"{command} of a {width} x {height} {kind}")
                   for command, kind in (("check", "bitmap"), ("check", "archive"),
                                         ("export", "archive"))):
            continue
        bitmap = os.path.join(folder, "TITLESCR.BMP")
        write_bitmap(bitmap, width, height, list(range(16)))
        yield Case(f"check of a {width} x {height} bitmap", [args.kit, "check", "TITLESCR.BMP"],
                   [args.io_floor, bitmap, "-", "0"], bitmap, pixels=width * height)
        subprocess.run([args.tool], cwd=folder, check=True, stdout=subprocess.DEVNULL,
                       stdin=subprocess.DEVNULL)
        archive = os.path.join(folder, "ZORIDAZ.CMP")
        yield Case(f"check of a {width} x {height} archive", [args.kit, "check", "ZORIDAZ.CMP"],
                   [args.io_floor, archive, "-", "0"], archive, pixels=width * height)
        bitmap_bytes = os.path.getsize(bitmap)
        yield Case(f"export of a {width} x {height} archive",
                   [args.kit, "export", "--force", "ZORIDAZ.CMP", "OUT.BMP"],
                   [args.io_floor, archive, os.path.join(folder, "FLOOR.OUT"), str(bitmap_bytes)],
                   archive, pixels=width * height)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=15, help="back-to-back rounds")
    parser.add_argument("--cold-runs", type=int, default=6, help="cold rounds (0: none)")
    parser.add_argument("--pause", type=float, default=5.0, help="idle seconds before a cold run")
    parser.add_argument("--only", nargs="*", default=[], help="cases whose name holds a word")
    parser.add_argument("--fix-option", action="append", default=[],
                        help="an option for titlekit fix, such as its dithering")
    parser.add_argument("tool", nargs="?", default=os.path.join(ROOT, "build", "titleimport"))
    parser.add_argument("io_floor", nargs="?",
                        default=os.path.join(ROOT, "build-bench", "bench", "io_floor"))
    parser.add_argument("--kit", default=os.path.join(ROOT, "build", "titlekit"))
    parser.add_argument("--generator", default=os.path.join(ROOT, "build-bench", "bench",
                                                            "make_true_colour_bitmap"))
    args = parser.parse_args()
    print(f"processor: {processor()}")
    os.makedirs(os.path.join(ROOT, "build-bench"), exist_ok=True)
    for cases in (import_cases, fix_cases, kit_reading_cases):
        with tempfile.TemporaryDirectory(dir=os.path.join(ROOT, "build-bench")) as folder:
            for case in cases(args, folder):
                if wanted(args, case.name):
                    report(case, folder, args)


def processor():
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown"


if __name__ == "__main__":
    main()
