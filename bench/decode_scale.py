#!/usr/bin/python3
"""How far a photo may be decoded at a reduced scale before fix's title changes: the quality
bench's five scores (bench/quality.py: dE00 after blurs of 2 and 8 pixels, the mean colour's
dE00, butteraugli at 1:1 and on the 5 x 6 screen) of fix's result when the decoder may reduce the
picture to MARGIN times the size the fit scales it to, against the same scores from a full
decode.

For each large picture on this machine (photos and artwork from Debian packages, as JPEG at
their own size: quality 90, 4:2:0, as cameras write them; WebP as it is) and each margin, the
picture is fitted to the screen and dithered by the default mode and by `none`
(bench/scaled_fit_driver); the reference for every score is the picture fitted from a full
decode. Prints, for each margin, the scale each picture was decoded at, the means of the scores
and their change against the full decode, the share of pixels `none` gives another colour, and
whether auto chose another mode.

Usage: bench/decode_scale.py [--driver build-bench/bench/scaled_fit_driver] [--shape fit]
                             [--margins 1,1.5,2,3,4] [--set large|quality] [--each]
Needs what bench/quality.py needs.
"""
import argparse
import glob
import os
import subprocess
import tempfile

import numpy as np
from PIL import Image

import quality

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SOURCES = [
    "/usr/lib/python3/dist-packages/skimage/data/hubble_deep_field.jpg",
    "/usr/lib/python3/dist-packages/skimage/data/retina.jpg",
    "/usr/lib/python3/dist-packages/skimage/data/motorcycle_left.png",
    "/usr/share/doc/opencv-doc/examples/data/graf1.png",
    "/usr/share/doc/opencv-doc/examples/ximgproc/stanford.png",
    "/usr/share/doc/opencv-doc/opencv4/html/corridor_fld.jpg",
    "/usr/share/plasma/look-and-feel/org.debian.desktop/contents/previews/fullscreenpreview.jpg",
    "/usr/share/gimp/2.0/images/gimp-splash.png",
    "/usr/share/desktop-base/*/login/sddm-preview.jpg",
    "/usr/share/backgrounds/gnome/*-l.webp",
]


def pictures(folder, patterns):
    """Each picture as the file fix reads: JPEG (WebP kept as it is), named by where it came from."""
    found = []
    for pattern in patterns:
        for path in sorted(glob.glob(pattern)):
            image = Image.open(path)
            name = os.path.basename(os.path.dirname(os.path.dirname(path))) + "-" + \
                os.path.splitext(os.path.basename(path))[0]
            target = os.path.join(folder, name + (".webp" if path.endswith(".webp") else ".jpg"))
            if path.endswith(".webp"):
                os.symlink(path, target)
            else:
                image.convert("RGB").save(target, "JPEG", quality=90, subsampling=2)
            found.append((name, target))
    return found


def run(driver, path, margin, shape, folder):
    outputs = [os.path.join(folder, f"{kind}.ppm") for kind in ("fitted", "auto", "none")]
    said = subprocess.run([driver, path, str(margin), shape] + outputs, capture_output=True,
                          text=True, check=True).stdout.split()
    images = [Image.open(output).convert("RGB") for output in outputs]
    return int(said[0]), said[1], images


def scores(reference, result, folder):
    return quality.scores(reference, result, folder)[:5]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver",
                        default=os.path.join(ROOT, "build-bench/bench/scaled_fit_driver"))
    parser.add_argument("--shape", default="fit")
    parser.add_argument("--margins", default="1,1.5,2,3,4")
    parser.add_argument("--each", action="store_true")
    parser.add_argument("--set", choices=["large", "quality"], default="large",
                        help="large: the pictures above; quality: bench/quality.py's pictures, "
                        "tuning and held-out sets, at their own size (its ramps are drawn at "
                        "320 x 200 and never reduced)")
    options = parser.parse_args()
    margins = [0.0] + [float(m) for m in options.margins.split(",")]
    rows = {m: {"scales": [], "auto": [], "none": [], "changed": [], "modes": 0} for m in margins}
    with tempfile.TemporaryDirectory() as folder:
        patterns = SOURCES if options.set == "large" else [
            path for sets in quality.PICTURES.values() for path in sets[0] + sets[1]
            if not path.startswith("ramp-")]
        for name, path in pictures(folder, patterns):
            full = None
            for margin in margins:
                scale, mode, (fitted, auto, none) = run(options.driver, path, margin,
                                                        options.shape, folder)
                if full is None:
                    full = (mode, fitted, none)
                reference = full[1]
                row = rows[margin]
                row["scales"].append(scale)
                row["auto"].append(scores(reference, auto, folder))
                row["none"].append(scores(reference, none, folder))
                row["changed"].append(float(np.mean(np.any(
                    np.asarray(none) != np.asarray(full[2]), axis=-1))))
                row["modes"] += mode != full[0]
                if options.each:
                    print(f"{name:36} margin {margin:3} 1/{scale} {mode:9} auto " +
                          " ".join(f"{s:7.3f}" for s in row["auto"][-1]) +
                          f"  none changed {100 * row['changed'][-1]:5.2f} %")
    base = {kind: np.mean(np.array(rows[0.0][kind]), axis=0) for kind in ("auto", "none")}
    count = len(rows[0.0]["scales"])
    print(f"\n{count} pictures, --{options.shape}; scores against the picture fitted from a full "
          "decode (lower is better), change against the full decode")
    names = "dE00 s2, dE00 s8, mean colour, butteraugli, screen"
    print(f"| margin | scales (1/1 1/2 1/4 1/8) | auto: {names} | change "
          f"| none: {names} | change | none's pixels changed | auto's mode changed |")
    print("|---|---|---|---|---|---|---|---|")
    for margin in margins:
        row = rows[margin]
        counts = " ".join(str(row["scales"].count(s)) for s in (1, 2, 4, 8))
        cells = []
        for kind in ("auto", "none"):
            means = np.mean(np.array(row[kind]), axis=0)
            change = 100 * (means / base[kind] - 1)
            cells.append(" / ".join(f"{m:.3f}" for m in means))
            cells.append(" / ".join(f"{c:+.2f} %" for c in change))
        label = "full" if margin == 0 else f"{margin:g}"
        print(f"| {label} | {counts} | " + " | ".join(cells) +
              f" | {100 * np.mean(row['changed']):.2f} % | {row['modes']} |")


if __name__ == "__main__":
    main()
