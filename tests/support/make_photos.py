#!/usr/bin/python3
"""make_photos.py FOLDER: photos that say how the camera held them, in each of EXIF's eight
orientations, for the orientation tests: JPEGs and PNGs tagged by Pillow (its exif= option) and
by exiftool (on an untagged copy), and a PNG whose eXIf chunk comes after its pixels. Each is
named WRITER-ORIENTATION.EXT; the pixels are a gradient with noise, not square, so any wrong turn
or mirror shows."""
import os
import random
import shutil
import struct
import subprocess
import sys
import zlib

from PIL import Image

folder = sys.argv[1]
width, height = 29, 17
random.seed(6)
picture = Image.new("RGB", (width, height))
picture.putdata([(x * 255 // width, y * 255 // height, random.randrange(256))
                 for y in range(height) for x in range(width)])


def path(name):
    return os.path.join(folder, name)


def exif_with(orientation):
    exif = Image.Exif()
    exif[0x0112] = orientation
    return exif.tobytes()


def chunks(data):
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at:at + 12 + length]
        at += 12 + length


def exif_after_pixels(source, target):
    """The PNG with its eXIf chunk moved to just before IEND."""
    data = open(source, "rb").read()
    parts = list(chunks(data))
    exif = [whole for kind, whole in parts if kind == b"eXIf"]
    rest = [whole for kind, whole in parts if kind not in (b"eXIf", b"IEND")]
    iend = struct.pack(">I", 0) + b"IEND" + struct.pack(">I", zlib.crc32(b"IEND"))
    open(target, "wb").write(data[:8] + b"".join(rest + exif) + iend)


picture.save(path("untagged.jpg"), "JPEG", quality=95)
picture.save(path("untagged.png"), "PNG")
for orientation in range(1, 9):
    picture.save(path("pillow-%d.jpg" % orientation), "JPEG", quality=95,
                 exif=exif_with(orientation))
    picture.save(path("pillow-%d.png" % orientation), "PNG", exif=exif_with(orientation))
    exif_after_pixels(path("pillow-%d.png" % orientation),
                      path("after-pixels-%d.png" % orientation))
    if shutil.which("exiftool"):
        for extension in ("jpg", "png"):
            name = path("exiftool-%d.%s" % (orientation, extension))
            shutil.copyfile(path("untagged." + extension), name)
            subprocess.run(["exiftool", "-q", "-overwrite_original", "-n",
                            "-Orientation=%d" % orientation, name], check=True)
