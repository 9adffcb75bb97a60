#!/usr/bin/python3
"""make_webps.py FOLDER: the WebP decoder's fixtures from the real writers: libwebp's cwebp,
img2webp and gif2webp, and Pillow, lossy and lossless, with and without alpha, still and animated,
from pictures of edges, gradients and noise (not a multiple of any block size). Each writer's
files are named WRITER-KIND.webp; a writer that is missing writes none."""
import os
import random
import shutil
import subprocess
import sys

from PIL import Image

folder = sys.argv[1]
random.seed(25)


def path(name):
    return os.path.join(folder, name)


def picture(width, height, alpha, shift=0):
    image = Image.new("RGBA", (width, height))
    image.putdata([((x * 255 // width + shift) % 256, y * 255 // height,
                    random.randrange(256) if (x // 8 + y // 8) % 2 else (x * y) % 256,
                    (x * 7 + y * 13) % 256 if alpha else 255)
                   for y in range(height) for x in range(width)])
    return image if alpha else image.convert("RGB")


opaque, clear = picture(61, 45, False), picture(61, 45, True)
opaque.save(path("opaque.png"))
clear.save(path("clear.png"))
frames = [picture(40, 30, True, shift) for shift in (0, 60, 120)]
for i, frame in enumerate(frames):
    frame.save(path("frame-%d.png" % i))


def run(*words):
    if shutil.which(words[0]):
        subprocess.run(words, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


run("cwebp", "-q", "80", path("opaque.png"), "-o", path("cwebp-lossy.webp"))
run("cwebp", "-q", "60", "-alpha_q", "50", path("clear.png"), "-o", path("cwebp-lossy-alpha.webp"))
run("cwebp", "-lossless", path("opaque.png"), "-o", path("cwebp-lossless.webp"))
run("cwebp", "-lossless", "-exact", path("clear.png"), "-o", path("cwebp-lossless-alpha.webp"))
run("cwebp", "-q", "75", "-sharp_yuv", "-sns", "0", "-f", "0", path("opaque.png"), "-o",
    path("cwebp-lossy-unfiltered.webp"))
run("img2webp", "-lossy", "-q", "70", "-d", "80", path("frame-0.png"), path("frame-1.png"),
    path("frame-2.png"), "-o", path("img2webp-lossy-animated.webp"))
run("img2webp", "-lossless", "-d", "80", path("frame-0.png"), path("frame-1.png"),
    path("frame-2.png"), "-o", path("img2webp-lossless-animated.webp"))
# A GIF whose later frames cover only part of the screen, with a transparent colour.
gif_frames = [frame.convert("RGB").quantize(64) for frame in frames]
gif_frames[0].save(path("animated.gif"), save_all=True, append_images=gif_frames[1:],
                   duration=80, transparency=0, disposal=1)
run("gif2webp", "-mixed", path("animated.gif"), "-o", path("gif2webp-mixed-animated.webp"))

opaque.save(path("pillow-lossy.webp"), "WEBP", quality=85)
clear.save(path("pillow-lossy-alpha.webp"), "WEBP", quality=70)
clear.save(path("pillow-lossless-alpha.webp"), "WEBP", lossless=True, exact=True)
frames[0].save(path("pillow-lossless-animated.webp"), "WEBP", save_all=True,
               append_images=frames[1:], lossless=True, duration=90)
