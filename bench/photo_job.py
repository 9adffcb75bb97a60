#!/usr/bin/python3
"""The player's job, timed: a photo or a picture to the game's 320 x 200 title with `titlekit fix`
(the default: fitted to the screen, dithered as auto chooses), against the libraries' own decode
and the peers that do the same job.

The pictures, made here once into the work folder: a 4000 x 3000 baseline JPEG and a progressive
one (GNOME's adwaita-l wallpaper, a 4096 x 4096 picture from Debian's gnome-backgrounds, cut to
4:3, resized by Pillow and given a sensor's grain, saved at quality 90 with 4:2:0 chroma, as
cameras write them), a
1920 x 1080 PNG (the Debian desktop's preview, from desktop-base/plasma) and a 16384 x 16384 PNG
(the wallpaper enlarged, with grain, so it is not flat).

Each case is timed in rounds: in every round each command runs once, in an order that turns by
one place from round to round, so no command always follows the same one. Printed: our median
time, and for every other command the median over the rounds of its time / ours (above 1: slower
than ours). Back to back, and cold (an idle pause before every run). Then one run of each under
GNU time for its peak resident memory, against the file's size.

The commands: `titlekit fix --dither diffusion` (the dithering apart from auto's search), libjpeg's
djpeg at full scale and at the scale fix chose (`-scale 1/N`, read from
fix's report); libpng's row decode (bench/decode_floor --alone: the rows one at a time into one
row, what any decoder that hands rows on must do); Pillow's draft path (open, draft to the fitted
size, resize, quantize to the EGA colours with Floyd-Steinberg); ImageMagick with
`-define jpeg:size=` the fitted size (its shrink on load), resize and `-remap` to the EGA
colours; libvips' vipsthumbnail to the fitted size (shrink on load, one thread).

Usage: bench/photo_job.py [--titlekit build/titlekit] [--floor build-bench/bench/decode_floor]
                          [--work DIR] [--runs 9] [--cold-runs 5] [--pause 5] [--only WORD ...]
Needs Debian's libjpeg-turbo-progs, python3-pil, imagemagick, libvips-tools, gnome-backgrounds
and desktop-base (or plasma's preview).
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import time

from alternate import run  # one command, timed to its end

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
GNU_TIME = "/usr/bin/time"
WALLPAPER = "/usr/share/backgrounds/gnome/adwaita-l.webp"
PREVIEW = "/usr/share/plasma/look-and-feel/org.debian.desktop/contents/previews/fullscreenpreview.jpg"
EGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]

PILLOW_JOB = """
import sys
from PIL import Image
Image.MAX_IMAGE_PIXELS = None
width, height = int(sys.argv[3]), int(sys.argv[4])
palette = Image.new("P", (1, 1))
palette.putpalette([c >> s & 255 for c in %r for s in (16, 8, 0)] + [0] * 720)
image = Image.open(sys.argv[1])
image.draft("RGB", (width, height))
image = image.convert("RGB").resize((width, height), Image.LANCZOS)
image.quantize(palette=palette, dither=Image.Dither.FLOYDSTEINBERG).save(sys.argv[2])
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


def make_pictures(work):
    """The four pictures, made once."""
    from PIL import Image, ImageFilter
    Image.MAX_IMAGE_PIXELS = None
    made = {}
    baseline, progressive = (os.path.join(work, name) for name in ("photo-12mp.jpg",
                                                                 "photo-12mp-progressive.jpg"))
    if not os.path.exists(progressive):
        wallpaper = Image.open(WALLPAPER).convert("RGB")
        photo = wallpaper.crop((0, 512, 4096, 3584)).resize((4000, 3000), Image.LANCZOS)
        # A camera's sensor noise, so the file holds as much as a phone's photo (3 to 4 MB).
        photo = Image.blend(photo, Image.effect_noise((4000, 3000), 64).convert("RGB"), 0.12)
        photo.save(baseline, "JPEG", quality=90, subsampling=2)
        photo.save(progressive, "JPEG", quality=90, subsampling=2, progressive=True)
    made["12 MP JPEG, baseline"] = baseline
    made["12 MP JPEG, progressive"] = progressive
    hd = os.path.join(work, "picture-1080p.png")
    if not os.path.exists(hd):
        Image.open(PREVIEW).convert("RGB").resize((1920, 1080), Image.LANCZOS).save(hd)
    made["1920 x 1080 PNG"] = hd
    huge = os.path.join(work, "picture-16384.png")
    if not os.path.exists(huge):
        big = Image.open(WALLPAPER).convert("RGB").resize((16384, 16384), Image.BICUBIC)
        grain = Image.effect_noise((16384, 16384), 24).convert("RGB")
        Image.blend(big, grain, 0.06).save(huge, compress_level=6)
    made["16384 x 16384 PNG"] = huge
    return made


def fitted_size(width, height):
    """The size fix scales to under --fit, as the game's 4:3 screen shows it."""
    if 3 * width >= 4 * height:
        return 320, max(1, (2 * 800 * height + 3 * width) // (2 * 3 * width))
    return max(1, (2 * 240 * width + height) // (2 * height)), 200


def peak_memory(command, folder):
    report = subprocess.run([GNU_TIME, "-f", "%M"] + command, cwd=folder,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True)
    return int(report.stderr.strip().splitlines()[-1]) / 1024


def commands(args, picture, folder):
    """Ours first, then every other command of the case, each as (name, words)."""
    from PIL import Image
    Image.MAX_IMAGE_PIXELS = None
    with Image.open(picture) as image:
        width, height, kind = image.width, image.height, image.format
    fit_width, fit_height = fitted_size(width, height)
    ours = [os.path.abspath(args.titlekit), "fix", "--force", picture, "OURS.BMP"]
    report = subprocess.run(ours, cwd=folder, capture_output=True, text=True, check=True).stdout
    scale = re.search(r"decoded at 1/(\d) scale", report)
    # The same with the dithering the default used before it chose by looking: the decode and
    # the fit's share, apart from the search's.
    listed = [("titlekit fix", ours),
              ("titlekit fix --dither diffusion", ours[:2] + ["--dither", "diffusion"] + ours[2:])]
    if kind == "JPEG":
        listed.append(("libjpeg, full scale", ["djpeg", "-outfile", os.devnull, picture]))
        if scale:
            listed.append((f"libjpeg at 1/{scale.group(1)}",
                           ["djpeg", "-scale", "1/" + scale.group(1), "-outfile", os.devnull,
                            picture]))
    else:
        listed.append(("libpng, row by row", [os.path.abspath(args.floor), picture, "--alone"]))
    listed.append(("Pillow, draft", ["/usr/bin/python3", "-c", PILLOW_JOB, picture, "PILLOW.BMP",
                                     str(fit_width), str(fit_height)]))
    with open(os.path.join(folder, "ega.ppm"), "wb") as swatch:
        swatch.write(b"P6\n16 1\n255\n" + bytes(c >> s & 255 for c in EGA for s in (16, 8, 0)))
    with open(os.path.join(folder, "policy.xml"), "w") as policy:
        policy.write(MAGICK_POLICY)
    size = f"{fit_width}x{fit_height}"
    listed.append(("ImageMagick, jpeg:size", ["env", f"MAGICK_CONFIGURE_PATH={folder}",
                                              "/usr/bin/convert", "-define", "jpeg:size=" + size,
                                              picture, "-resize", size + "!", "-dither",
                                              "FloydSteinberg", "-remap", "ega.ppm", "-type",
                                              "Palette", "BMP3:MAGICK.BMP"]))
    listed.append(("vipsthumbnail", ["vipsthumbnail", "--vips-concurrency=1", "-s", size + "!",
                                     "-o", os.path.join(folder, "VIPS.png"), picture]))
    return listed, report.splitlines()[0], scale.group(1) if scale else "1"


def measure(listed, folder, rounds, pause):
    """Our median seconds, and each other command's median of its time / ours by round."""
    ours, ratios = [], {name: [] for name, _ in listed[1:]}
    for round_number in range(rounds):
        shift = round_number % len(listed)
        times = {}
        for name, words in listed[shift:] + listed[:shift]:
            if pause:
                time.sleep(pause)
            times[name] = run(words, folder)
        ours.append(times[listed[0][0]])
        for name in ratios:
            ratios[name].append(times[name] / times[listed[0][0]])
    return statistics.median(ours), {name: statistics.median(r) for name, r in ratios.items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--titlekit", default=os.path.join(ROOT, "build/titlekit"))
    parser.add_argument("--floor", default=os.path.join(ROOT, "build-bench/bench/decode_floor"))
    parser.add_argument("--work", default=os.path.join(ROOT, "build-bench/photo-job"))
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--cold-runs", type=int, default=5)
    parser.add_argument("--pause", type=float, default=5.0)
    parser.add_argument("--only", nargs="*", default=[])
    args = parser.parse_args()
    for tool in ("djpeg", "vipsthumbnail", "/usr/bin/convert", GNU_TIME):
        if not shutil.which(tool):
            raise SystemExit(f"needs {tool}")
    os.makedirs(args.work, exist_ok=True)
    folder = os.path.join(args.work, "run")
    os.makedirs(folder, exist_ok=True)
    print("| picture | command | back to back: time / ours | cold | peak memory (MiB) |")
    print("|---|---|---|---|---|")
    for case, picture in make_pictures(args.work).items():
        if args.only and not any(word in case for word in args.only):
            continue
        listed, read_line, scale = commands(args, picture, folder)
        file_mib = os.path.getsize(picture) / 2 ** 20
        warm_ours, warm = measure(listed, folder, args.runs, 0)
        cold_ours, cold = (measure(listed, folder, args.cold_runs, args.pause)
                           if args.cold_runs else (None, {}))
        memory = {name: peak_memory(words, folder) for name, words in listed}
        name = listed[0][0]
        cold_text = f"{cold_ours * 1e3:.0f} ms" if cold_ours else "-"
        print(f"| {case} ({file_mib:.1f} MiB; 1/{scale}) | {name} | {warm_ours * 1e3:.0f} ms "
              f"| {cold_text} | {memory[name]:.1f} |")
        for other, _ in listed[1:]:
            cold_ratio = f"{cold[other]:.2f}" if other in cold else "-"
            print(f"| | {other} | {warm[other]:.2f} | {cold_ratio} | {memory[other]:.1f} |")
        print(f"<!-- {read_line} -->", flush=True)


if __name__ == "__main__":
    main()
