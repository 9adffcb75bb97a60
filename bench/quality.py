#!/usr/bin/python3
"""Our dithering modes against the peers, on pictures at 320 x 200, by three measures.

For each picture (photos from Debian packages found on this machine, and ramps drawn here) each
tool turns it into the 16 EGA colours; then:
  blurred dE00: the mean CIEDE2000 difference after a Gaussian blur of 2 pixels in linear light;
  butteraugli:  butteraugli_main's 3-norm at 1:1;
  screen:       butteraugli's 3-norm with every pixel made 5 wide and 6 tall (1600 x 1200).
Lower is better. Prints a table of each tool's mean over the set, and each picture's rows with
--each.

Usage: bench/quality.py [--driver build-bench/bench/dither_driver] [--each] [--ours-only]
                        [--setting NAME:MODE:STRENGTH:KERNEL:CHROMA:LIMIT[:LINEAR] ...]
Needs ImageMagick, netpbm, butteraugli_main (libjxl-devtools), Pillow, NumPy and SciPy.
"""
import argparse
import glob
import os
import re
import subprocess
import tempfile

import numpy as np
from PIL import Image
from scipy.ndimage import gaussian_filter

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
EGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
WIDTH, HEIGHT = 320, 200
PHOTO_GLOBS = [
    "/usr/share/desktop-base/*/login/*.jpg",
    "/usr/share/plasma/look-and-feel/*/contents/previews/*.jpg",
    "/usr/lib/python3/dist-packages/skimage/data/astronaut.png",
    "/usr/lib/python3/dist-packages/skimage/data/coffee.png",
    "/usr/lib/python3/dist-packages/skimage/data/chelsea.png",
    "/usr/lib/python3/dist-packages/skimage/data/rocket.jpg",
]


def ega_array():
    return np.array([[(c >> 16) & 255, (c >> 8) & 255, c & 255] for c in EGA], dtype=np.uint8)


def fit(image):
    """Scaled to cover 320 x 200 and cropped to it."""
    image = image.convert("RGB")
    scale = max(WIDTH / image.width, HEIGHT / image.height)
    size = (max(WIDTH, round(image.width * scale)), max(HEIGHT, round(image.height * scale)))
    image = image.resize(size, Image.LANCZOS)
    left, top = (image.width - WIDTH) // 2, (image.height - HEIGHT) // 2
    return image.crop((left, top, left + WIDTH, top + HEIGHT))


def ramps():
    """Ramps a converter finds hard: grey, hue, a sky from orange to blue, skin tones."""
    x = np.linspace(0, 1, WIDTH)[None, :, None]
    y = np.linspace(0, 1, HEIGHT)[:, None, None]
    grey = np.repeat(np.repeat(x * 255, HEIGHT, 0), 3, 2)
    hue = np.asarray(Image.fromarray(np.dstack([
        np.repeat((x[..., 0] * 255), HEIGHT, 0), np.repeat(255 * (1 - y[..., 0] * 0.6), WIDTH, 1),
        np.full((HEIGHT, WIDTH), 230.0)]).astype(np.uint8), "HSV").convert("RGB"), dtype=float)
    orange, blue = np.array([250, 150, 60.0]), np.array([40, 70, 160.0])
    sky = orange * (1 - y) + blue * y + 0 * x
    light, dark = np.array([240, 200, 170.0]), np.array([120, 70, 50.0])
    skin = light * (1 - x) + dark * x + 0 * y
    pictures = {"ramp-grey": grey, "ramp-hue": hue, "ramp-sky": sky, "ramp-skin": skin}
    return {name: Image.fromarray(np.clip(p, 0, 255).round().astype(np.uint8), "RGB")
            for name, p in pictures.items()}


def pictures():
    found = {}
    for pattern in PHOTO_GLOBS:
        for path in sorted(glob.glob(pattern)):
            name = os.path.basename(os.path.dirname(os.path.dirname(path))) + "-" + \
                os.path.splitext(os.path.basename(path))[0]
            found["photo-" + name] = fit(Image.open(path))
    found.update(ramps())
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


def blurred_difference(original, result):
    def blurred_lab(image):
        linear = srgb_to_linear(np.asarray(image, dtype=float))
        blurred = np.stack([gaussian_filter(linear[..., c], 2.0, mode="reflect")
                            for c in range(3)], -1)
        return linear_to_lab(blurred)
    return float(ciede2000(blurred_lab(original), blurred_lab(result)).mean())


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


def palette_file(folder):
    path = os.path.join(folder, "ega.ppm")
    Image.fromarray(ega_array().reshape(1, 16, 3), "RGB").save(path)
    return path


def run_tools(settings, driver, source, folder):
    """Each tool's result, as a Pillow picture of EGA colours."""
    src = os.path.join(folder, "in.ppm")
    source.save(src)
    pal = palette_file(folder)
    out = os.path.join(folder, "out.ppm")
    results = {}
    for name, args in settings:
        subprocess.run([driver, args[0], src, out] + args[1:], check=True,
                       stderr=subprocess.DEVNULL)
        results[name] = Image.open(out).convert("RGB")
    if not ours_only:
        for name, dither in [("IM -remap FS", "FloydSteinberg"), ("IM -remap Riemersma", "Riemersma")]:
            subprocess.run(["/usr/bin/convert", src, "-dither", dither, "-remap", pal, out], check=True)
            results[name] = Image.open(out).convert("RGB")
        with open(out, "wb") as handle:
            subprocess.run(["pnmremap", "-fs", "-norandom", "-mapfile=" + pal, src], stdout=handle,
                           stderr=subprocess.DEVNULL, check=True)
        results["pnmremap -fs"] = Image.open(out).convert("RGB")
        palette_image = Image.new("P", (1, 1))
        flat = [v for c in ega_array() for v in c] + [0] * (768 - 48)
        palette_image.putpalette(flat)
        results["Pillow FS"] = source.quantize(palette=palette_image,
                                               dither=Image.Dither.FLOYDSTEINBERG).convert("RGB")
        # Today's fix: the nearest colour by squared RGB distance.
        rgb = np.asarray(source, dtype=int)
        d = ((rgb[:, :, None, :] - ega_array()[None, None].astype(int)) ** 2).sum(-1)
        results["old fix (RGB nearest)"] = Image.fromarray(ega_array()[d.argmin(-1)], "RGB")
    return results


def main():
    global ours_only
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", default=os.path.join(ROOT, "build-bench/bench/dither_driver"))
    parser.add_argument("--each", action="store_true")
    parser.add_argument("--ours-only", action="store_true")
    parser.add_argument("--setting", action="append", default=[])
    options = parser.parse_args()
    ours_only = options.ours_only
    settings = [("ours auto (default)", ["auto"]), ("ours diffusion", ["diffusion"]),
                ("ours none", ["none"]), ("ours pattern", ["pattern"])]
    for text in options.setting:
        name, *args = text.split(":")
        settings.append((name, args))
    totals, kinds = {}, {}
    with tempfile.TemporaryDirectory() as folder:
        for picture_name, source in pictures().items():
            for tool, result in run_tools(settings, options.driver, source, folder).items():
                scores = (blurred_difference(source, result),
                          butteraugli(source, result, folder),
                          butteraugli(screen(source), screen(result), folder))
                totals.setdefault(tool, []).append(scores)
                kinds.setdefault(picture_name.split("-")[0], {}).setdefault(tool, []).append(scores)
                if options.each:
                    print(f"{picture_name:32} {tool:24} " + " ".join(f"{s:7.3f}" for s in scores))
    for title, table in [("all", totals)] + [(kind + "s", t) for kind, t in kinds.items()]:
        count = len(next(iter(table.values())))
        print(f"\nMeans over {count} pictures ({title}) at {WIDTH} x {HEIGHT} (lower is better)")
        print(f"| {'tool':24} | blurred dE00 | butteraugli | screen 5x6 |")
        print(f"|{'-' * 26}|{'-' * 14}|{'-' * 13}|{'-' * 12}|")
        for tool, scores in table.items():
            means = np.mean(np.array(scores), axis=0)
            print(f"| {tool:24} | {means[0]:12.3f} | {means[1]:11.3f} | {means[2]:10.3f} |")


ours_only = False

if __name__ == "__main__":
    main()
