#!/usr/bin/python3
"""Our dithering modes against the peers, on pictures at 320 x 200, by five measures.

Each picture (from Debian packages that nobody here drew, grouped by kind, and four ramps drawn
by this script) is made 320 x 200 (scaled to cover and cropped; drawn art by whole pixels, as it
was drawn), and each tool turns it into the 16 EGA colours. Then, lower being better:
  dE00 s2:     the mean CIEDE2000 difference after a Gaussian blur of 2 pixels in linear light;
  dE00 s8:     the same after a blur of 8 pixels: what is left of a colour cast;
  mean colour: CIEDE2000 between the two pictures' mean colours (in linear light);
  butteraugli: butteraugli_main's 3-norm at 1:1;
  screen 5x6:  butteraugli's 3-norm with every pixel made 5 wide and 6 tall (1600 x 1200), as the
               game's 4:3 screen shows it.
and, for the greyscale pictures, the mean CIELAB chroma C* of the result after the 8-pixel blur
(a grey photo has none).

The pictures come in two sets: `tune`, on which settings were chosen, and `held`, held out and
never tuned on. The tables give each kind's means per tool, and the ratio of our default to the
best peer on each measure.

Usage: bench/quality.py [--driver build-bench/bench/dither_driver] [--set tune|held|all]
                        [--baseline DRIVER] [--each] [--ours-only] [--jobs N]
                        [--setting NAME:MODE[:ARGUMENT...] ...] [--settings-only]
A setting's arguments are dither_driver's: STRENGTH:KERNEL:CHROMA:LIMIT[:LINEAR] for diffusion,
NAME=VALUE for search.
--baseline adds "the default before" from another build's dither_driver (e.g. main's).
Needs ImageMagick, netpbm, butteraugli_main (libjxl-devtools), Pillow, NumPy, SciPy, libimagequant
(libimagequant-dev, for bench/imagequant_remap.c, which the script compiles), and the packages
the pictures come from: python3-skimage, python3-matplotlib, opencv-doc, gnome-backgrounds,
imagemagick-6-doc, gimp-data and tk8.6 (missing pictures are left out and named).
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
from multiprocessing import Pool

import numpy as np
from PIL import Image
from scipy.ndimage import gaussian_filter

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
EGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
WIDTH, HEIGHT = 320, 200
MEASURES = ["dE00 s2", "dE00 s8", "mean colour", "butteraugli", "screen 5x6"]

SKIMAGE = "/usr/lib/python3/dist-packages/skimage/data/"
OPENCV = "/usr/share/doc/opencv-doc/examples/data/"
GNOME = "/usr/share/backgrounds/gnome/"
MAGICK = "/usr/share/doc/imagemagick-6-common/html/images/"
GIMP = "/usr/share/gimp/2.0/"
# kind: (tuning set, held-out set); a path, or a ramp's name.
PICTURES = {
    "faces": ([SKIMAGE + "astronaut.png", SKIMAGE + "chelsea.png", OPENCV + "chicky_512.png"],
              ["/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg",
               OPENCV + "messi5.jpg", OPENCV + "baboon.jpg"]),
    "greyscale": ([SKIMAGE + "camera.png", SKIMAGE + "coins.png", OPENCV + "box_in_scene.png"],
                  [SKIMAGE + "moon.png", GIMP + "scripts/images/beavis.jpg", OPENCV + "blox.jpg"]),
    "pastels": ([SKIMAGE + "ihc.png", GNOME + "pixels-l.webp", MAGICK + "julia-set.png"],
                [GNOME + "symbolic-l.webp", GNOME + "adwaita-l.webp", MAGICK + "t-shirt.png"]),
    "drawn": ([SKIMAGE + "logo.png", OPENCV + "HappyFish.jpg", GIMP + "images/wilber.png",
               OPENCV + "pic1.png", MAGICK + "smile.gif"],
              ["/usr/share/tcltk/tk8.6/images/tai-ku.gif", MAGICK + "wizard.png",
               MAGICK + "piechart.png", SKIMAGE + "horse.png", OPENCV + "opencv-logo.png"]),
    "gradients": (["ramp-grey", "ramp-sky", OPENCV + "gradient.png",
                   MAGICK + "radial-gradient.png"],
                  ["ramp-hue", "ramp-skin", SKIMAGE + "color.png", MAGICK + "cylinder_shaded.png"]),
    "textures": ([SKIMAGE + "brick.png", GIMP + "scripts/images/texture.jpg", GNOME + "grid-l.webp"],
                 [SKIMAGE + "gravel.png", MAGICK + "granite.png", GNOME + "wood-l.webp",
                  OPENCV + "starry_night.jpg"]),
    "photos": ([SKIMAGE + "coffee.png", SKIMAGE + "rocket.jpg", OPENCV + "home.jpg"],
               [OPENCV + "squirrel_cls.jpg", OPENCV + "aero3.jpg", OPENCV + "fruits.jpg",
                MAGICK + "rose.jpg"]),
}
PEERS = ["IM -remap FS", "IM -remap Riemersma", "pnmremap -fs", "Pillow FS", "libimagequant"]


def ega_array():
    return np.array([[(c >> 16) & 255, (c >> 8) & 255, c & 255] for c in EGA], dtype=np.uint8)


def fit(image, drawn=False):
    """Scaled to cover 320 x 200 and cropped to it; drawn art by nearest neighbour."""
    image = image.convert("RGBA")
    # Transparency over black, as the kit composites it.
    flat = Image.new("RGBA", image.size, (0, 0, 0, 255))
    image = Image.alpha_composite(flat, image).convert("RGB")
    scale = max(WIDTH / image.width, HEIGHT / image.height)
    size = (max(WIDTH, round(image.width * scale)), max(HEIGHT, round(image.height * scale)))
    image = image.resize(size, Image.NEAREST if drawn else Image.LANCZOS)
    left, top = (image.width - WIDTH) // 2, (image.height - HEIGHT) // 2
    return image.crop((left, top, left + WIDTH, top + HEIGHT))


def ramp(name):
    """Ramps a converter finds hard: grey, hue, a sky from orange to blue, skin tones."""
    x = np.linspace(0, 1, WIDTH)[None, :, None]
    y = np.linspace(0, 1, HEIGHT)[:, None, None]
    if name == "ramp-grey":
        picture = np.repeat(np.repeat(x * 255, HEIGHT, 0), 3, 2)
    elif name == "ramp-hue":
        picture = np.asarray(Image.fromarray(np.dstack([
            np.repeat((x[..., 0] * 255), HEIGHT, 0),
            np.repeat(255 * (1 - y[..., 0] * 0.6), WIDTH, 1),
            np.full((HEIGHT, WIDTH), 230.0)]).astype(np.uint8), "HSV").convert("RGB"),
            dtype=float)
    elif name == "ramp-sky":
        orange, blue = np.array([250, 150, 60.0]), np.array([40, 70, 160.0])
        picture = orange * (1 - y) + blue * y + 0 * x
    else:
        light, dark = np.array([240, 200, 170.0]), np.array([120, 70, 50.0])
        picture = light * (1 - x) + dark * x + 0 * y
    return Image.fromarray(np.clip(picture, 0, 255).round().astype(np.uint8), "RGB")


def pictures(which):
    """(kind, name, picture) for the chosen set; missing files are named on standard error."""
    found = []
    for kind, sets in PICTURES.items():
        chosen = {"tune": sets[0], "held": sets[1], "all": sets[0] + sets[1]}[which]
        for source in chosen:
            if source.startswith("ramp-"):
                found.append((kind, source, ramp(source)))
            elif os.path.exists(source):
                name = os.path.splitext(os.path.basename(source))[0]
                found.append((kind, name, fit(Image.open(source), drawn=kind == "drawn")))
            else:
                print("missing: " + source, file=sys.stderr)
    return found


def srgb_to_linear(values):
    v = values / 255.0
    return np.where(v <= 0.04045, v / 12.92, ((v + 0.055) / 1.055) ** 2.4)


def linear_to_lab(linear):
    m = np.array([[0.4124564, 0.3575761, 0.1804375], [0.2126729, 0.7151522, 0.0721750],
                  [0.0193339, 0.1191920, 0.9503041]])
    xyz = linear @ m.T / np.array([0.95047, 1.0, 1.08883])
    f = np.where(xyz > (6 / 29) ** 3, np.cbrt(xyz), xyz / (3 * (6 / 29) ** 2) + 4 / 29)
    return np.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]),
                     200 * (f[..., 1] - f[..., 2])], -1)


def ciede2000(lab1, lab2):
    l1, a1, b1 = lab1[..., 0], lab1[..., 1], lab1[..., 2]
    l2, a2, b2 = lab2[..., 0], lab2[..., 1], lab2[..., 2]
    c1, c2 = np.hypot(a1, b1), np.hypot(a2, b2)
    c_mean = (c1 + c2) / 2
    g = 0.5 * (1 - np.sqrt(c_mean ** 7 / (c_mean ** 7 + 25 ** 7)))
    a1p, a2p = (1 + g) * a1, (1 + g) * a2
    c1p, c2p = np.hypot(a1p, b1), np.hypot(a2p, b2)
    h1p = np.degrees(np.arctan2(b1, a1p)) % 360
    h2p = np.degrees(np.arctan2(b2, a2p)) % 360
    dlp, dcp = l2 - l1, c2p - c1p
    dhp = h2p - h1p
    dhp = np.where(dhp > 180, dhp - 360, np.where(dhp < -180, dhp + 360, dhp))
    dhp = np.where(c1p * c2p == 0, 0, dhp)
    dHp = 2 * np.sqrt(c1p * c2p) * np.sin(np.radians(dhp / 2))
    lp_mean, cp_mean = (l1 + l2) / 2, (c1p + c2p) / 2
    hp_sum = h1p + h2p
    hp_mean = np.where(c1p * c2p == 0, hp_sum,
                       np.where(np.abs(h1p - h2p) <= 180, hp_sum / 2,
                                np.where(hp_sum < 360, (hp_sum + 360) / 2, (hp_sum - 360) / 2)))
    t = (1 - 0.17 * np.cos(np.radians(hp_mean - 30)) + 0.24 * np.cos(np.radians(2 * hp_mean))
         + 0.32 * np.cos(np.radians(3 * hp_mean + 6)) - 0.20 * np.cos(np.radians(4 * hp_mean - 63)))
    d_theta = 30 * np.exp(-(((hp_mean - 275) / 25) ** 2))
    rc = 2 * np.sqrt(cp_mean ** 7 / (cp_mean ** 7 + 25 ** 7))
    sl = 1 + 0.015 * (lp_mean - 50) ** 2 / np.sqrt(20 + (lp_mean - 50) ** 2)
    sc, sh = 1 + 0.045 * cp_mean, 1 + 0.015 * cp_mean * t
    rt = -np.sin(np.radians(2 * d_theta)) * rc
    return np.sqrt((dlp / sl) ** 2 + (dcp / sc) ** 2 + (dHp / sh) ** 2
                   + rt * (dcp / sc) * (dHp / sh))


def blurred_lab(image, sigma):
    linear = srgb_to_linear(np.asarray(image, dtype=float))
    blurred = np.stack([gaussian_filter(linear[..., c], sigma, mode="reflect")
                        for c in range(3)], -1)
    return linear_to_lab(blurred)


def mean_colour_difference(original, result):
    def mean_lab(image):
        return linear_to_lab(srgb_to_linear(np.asarray(image, dtype=float)).reshape(-1, 3)
                             .mean(0)[None])
    return float(ciede2000(mean_lab(original), mean_lab(result))[0])


def butteraugli(reference, distorted, folder):
    ref, dist = os.path.join(folder, "ref.png"), os.path.join(folder, "dist.png")
    reference.save(ref)
    distorted.save(dist)
    out = subprocess.run(["butteraugli_main", ref, dist, "--pnorm", "3"], capture_output=True,
                         text=True, check=True).stdout
    match = re.search(r"3-norm:\s*([0-9.]+)", out)
    if not match:
        raise SystemExit("butteraugli_main said: " + out)
    return float(match.group(1))


def screen(image):
    return image.resize((image.width * 5, image.height * 6), Image.NEAREST)


def scores(source, result, folder):
    """The five measures, and the result's chroma after the 8-pixel blur."""
    original_8, result_8 = blurred_lab(source, 8.0), blurred_lab(result, 8.0)
    return (float(ciede2000(blurred_lab(source, 2.0), blurred_lab(result, 2.0)).mean()),
            float(ciede2000(original_8, result_8).mean()),
            mean_colour_difference(source, result),
            butteraugli(source, result, folder),
            butteraugli(screen(source), screen(result), folder),
            float(np.hypot(result_8[..., 1], result_8[..., 2]).mean()))


def imagequant_program(folder):
    """bench/imagequant_remap.c, compiled against libimagequant."""
    program = os.path.join(folder, "imagequant_remap")
    subprocess.run(["cc", "-O2", os.path.join(HERE, "imagequant_remap.c"), "-limagequant", "-o",
                    program], check=True)
    return program


def run_tools(job):
    """Each tool's result for one picture, scored: {tool: scores}."""
    kind, name, source, options, imagequant = job
    results = {}
    with tempfile.TemporaryDirectory() as folder:
        src = os.path.join(folder, "in.ppm")
        source.save(src)
        out = os.path.join(folder, "out.ppm")

        def ours(tool, driver, args):
            subprocess.run([driver, args[0], src, out] + args[1:], check=True,
                           stderr=subprocess.DEVNULL)
            results[tool] = Image.open(out).convert("RGB")

        for tool, args in options.settings:
            ours(tool, options.driver, args)
        if options.baseline:
            ours("the default before", options.baseline, ["auto"])
        if not options.ours_only:
            pal = os.path.join(folder, "ega.ppm")
            Image.fromarray(ega_array().reshape(1, 16, 3), "RGB").save(pal)
            for tool, dither in [("IM -remap FS", "FloydSteinberg"),
                                 ("IM -remap Riemersma", "Riemersma")]:
                subprocess.run(["/usr/bin/convert", src, "-dither", dither, "-remap", pal, out],
                               check=True)
                results[tool] = Image.open(out).convert("RGB")
            with open(out, "wb") as handle:
                subprocess.run(["pnmremap", "-fs", "-norandom", "-mapfile=" + pal, src],
                               stdout=handle, stderr=subprocess.DEVNULL, check=True)
            results["pnmremap -fs"] = Image.open(out).convert("RGB")
            palette_image = Image.new("P", (1, 1))
            palette_image.putpalette([v for c in ega_array() for v in c] + [0] * (768 - 48))
            results["Pillow FS"] = source.quantize(
                palette=palette_image, dither=Image.Dither.FLOYDSTEINBERG).convert("RGB")
            subprocess.run([imagequant, src, out], check=True)
            results["libimagequant"] = Image.open(out).convert("RGB")
        return kind, name, {tool: scores(source, result, folder)
                            for tool, result in results.items()}


def table(title, rows, tools, greyscale):
    """Means per tool; the default's ratio to the best peer on each measure."""
    print(f"\n{title}")
    header = "| tool | " + " | ".join(MEASURES) + (" | C* s8 |" if greyscale else " |")
    print(header)
    print("|" + "---|" * (len(MEASURES) + 1 + greyscale))
    means = {}
    for tool in tools:
        values = np.array([r[tool] for r in rows if tool in r])
        if len(values) == 0:
            continue
        means[tool] = values.mean(0)
        shown = list(means[tool][:5]) + ([means[tool][5]] if greyscale else [])
        print(f"| {tool} | " + " | ".join(f"{v:.3f}" for v in shown) + " |")
    peers = [t for t in PEERS if t in means]
    if peers and "ours auto (default)" in means:
        best = np.min(np.array([means[t][:5] for t in peers]), axis=0)
        ratio = means["ours auto (default)"][:5] / best
        print("| default / best peer | " + " | ".join(f"{v:.2f}" for v in ratio) +
              (" | |" if greyscale else " |"))
    return means


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", default=os.path.join(ROOT, "build-bench/bench/dither_driver"))
    parser.add_argument("--baseline")
    parser.add_argument("--set", default="all", choices=["tune", "held", "all"])
    parser.add_argument("--each", action="store_true")
    parser.add_argument("--ours-only", action="store_true")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--setting", action="append", default=[])
    parser.add_argument("--settings-only", action="store_true",
                        help="only the --setting rows of ours (with --ours-only: for tuning)")
    options = parser.parse_args()
    options.settings = [] if options.settings_only else [
        ("ours auto (default)", ["auto"]), ("ours none", ["none"]),
        ("ours diffusion", ["diffusion"]), ("ours pattern", ["pattern"]),
        ("ours search", ["search"])]
    for text in options.setting:
        name, *args = text.split(":")
        options.settings.append((name, args))
    with tempfile.TemporaryDirectory() as folder:
        imagequant = "" if options.ours_only else imagequant_program(folder)
        jobs = [(kind, name, picture, options, imagequant)
                for kind, name, picture in pictures(options.set)]
        with Pool(options.jobs) as pool:
            done = pool.map(run_tools, jobs)
    tools = [t for t, _ in options.settings] + (["the default before"] if options.baseline
                                                else []) + ([] if options.ours_only else PEERS)
    if options.each:
        for kind, name, result in done:
            for tool in tools:
                if tool in result:
                    print(f"{kind:10} {name:20} {tool:24} " +
                          " ".join(f"{s:7.3f}" for s in result[tool]))
    kinds = list(PICTURES)
    all_rows = [result for _, _, result in done]
    table(f"Means over all {len(all_rows)} pictures ({options.set}) at {WIDTH} x {HEIGHT}, lower "
          "is better", all_rows, tools, False)
    for kind in kinds:
        rows = [result for k, _, result in done if k == kind]
        if rows:
            table(f"{kind} ({len(rows)})", rows, tools, kind == "greyscale")


if __name__ == "__main__":
    main()
