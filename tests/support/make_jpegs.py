#!/usr/bin/python3
"""make_jpegs.py FOLDER: the JPEG decoder's fixtures, written by Pillow (and ImageMagick where
installed): every variant the decoder handles, from a picture of edges, gradients and noise."""
import os
import random
import shutil
import subprocess
import sys

from PIL import Image

folder = sys.argv[1]
width, height = 61, 45  # not a multiple of any block size
random.seed(15)
picture = Image.new("RGB", (width, height))
picture.putdata([((x * 4) % 256, (y * 5) % 256, random.randrange(256) if (x // 8 + y // 8) % 2 else
                  (x * y) % 256) for y in range(height) for x in range(width)])


def save(name, image, **options):
    image.save(os.path.join(folder, name), "JPEG", **options)


save("baseline-420.jpg", picture, quality=90, subsampling=2)
save("baseline-444.jpg", picture, quality=95, subsampling=0)
save("baseline-422.jpg", picture, quality=75, subsampling=1)
save("optimised.jpg", picture, quality=80, optimize=True)
save("progressive.jpg", picture, quality=85, progressive=True)
save("greyscale.jpg", picture.convert("L"), quality=90)
save("greyscale-progressive.jpg", picture.convert("L"), quality=90, progressive=True)
save("cmyk-adobe.jpg", picture.convert("CMYK"), quality=90)
picture.save(os.path.join(folder, "source.ppm"))
if shutil.which("convert"):
    source = os.path.join(folder, "source.ppm")
    subprocess.run(["convert", source, "-quality", "85", os.path.join(folder, "magick.jpg")],
                   check=True)
    subprocess.run(["convert", source, "-interlace", "Plane", "-quality", "70",
                    os.path.join(folder, "magick-progressive.jpg")], check=True)
    subprocess.run(["convert", source, "-colorspace", "CMYK", "-quality", "90",
                    os.path.join(folder, "magick-cmyk.jpg")], check=True)
