#!/usr/bin/python3
"""make_photo.py WIDTH HEIGHT OUT.jpg|OUT.png [progressive]: a photo-like picture (smooth light,
edges and fine noise) for timing the decoders, saved by Pillow (JPEG quality 90, 4:2:0)."""
import random
import sys

from PIL import Image, ImageFilter

width, height, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
random.seed(4)
noise = Image.frombytes("RGB", (width // 4, height // 4), random.randbytes(3 * (width // 4) * (height // 4)))
picture = noise.filter(ImageFilter.GaussianBlur(3)).resize((width, height), Image.BICUBIC)
grain = Image.frombytes("RGB", (width, height), random.randbytes(3 * width * height))
picture = Image.blend(picture, grain, 0.08)
if out.endswith(".png"):
    picture.save(out, "PNG")
else:
    picture.save(out, "JPEG", quality=90, subsampling=2, progressive="progressive" in sys.argv[4:])
