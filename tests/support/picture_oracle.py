#!/usr/bin/python3
"""picture_oracle.py png|jpeg|jpeg-without-adobe|upright|auto-orient|webp|webp-scaled-WxH|webp-pillow-N
FILE: the picture as a second decoder reads it, through titlekit's
colour rule, on standard output: "WIDTH HEIGHT\n" and then 8-bit RGB, top row first.

PNG through netpbm's pngtopam (every sample at its stored depth, alpha as a channel; pngtopam
leaves an RGB picture's tRNS colour opaque, so that one colour is made transparent here); JPEG
through Pillow (CMYK as ink amounts). upright: any photo turned upright by Pillow's
ImageOps.exif_transpose; auto-orient: by ImageMagick's -auto-orient (which reads a JPEG's EXIF
orientation, not a PNG's). webp: libwebp's dwebp (-scale W H for webp-scaled-WxH); webp-pillow-N:
Pillow's frame N (from 0), as its animation decoder composes it. The rule: colour values as stored, scaled to 8 bits and
composited over black in one rounding, round(c * a * 255 / (M * M)) for samples of largest
value M; CMYK as ink over white, round((255 - c) * (255 - k) / 255).
"""
import subprocess
import sys


def rounded(numerator, denominator):
    return (2 * numerator + denominator) // (2 * denominator)


def rgb_transparent_key(path):
    """The tRNS colour of an RGB PNG, or None."""
    import struct
    data = open(path, "rb").read()
    at, colour_type, key = 8, None, None
    while at + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            colour_type = body[9]
        elif kind == b"tRNS" and colour_type == 2 and length == 6:
            key = list(struct.unpack(">3H", body))
        at += 12 + length
    return key


def png(path):
    pam = subprocess.run(["pngtopam", "-alphapam", path], capture_output=True, check=True).stdout
    end = pam.index(b"ENDHDR\n") + len(b"ENDHDR\n")
    fields = dict(line.split(b" ", 1) for line in pam[:end].split(b"\n")[1:-2])
    width, height = int(fields[b"WIDTH"]), int(fields[b"HEIGHT"])
    depth, largest = int(fields[b"DEPTH"]), int(fields[b"MAXVAL"])
    size = 1 if largest < 256 else 2
    data = pam[end:]
    count = width * height * depth
    samples = (list(data[:count]) if size == 1 else
               [data[2 * i] << 8 | data[2 * i + 1] for i in range(count)])
    key = rgb_transparent_key(path)
    out = bytearray()
    square = largest * largest
    for i in range(width * height):
        pixel = samples[i * depth:(i + 1) * depth]
        alpha = pixel[-1] if depth in (2, 4) else largest
        if key is not None and pixel[:3] == key:
            alpha = 0
        colour = pixel[:1] * 3 if depth <= 2 else pixel[:3]
        out += bytes(rounded(c * alpha * 255, square) for c in colour)
    return width, height, bytes(out)


def jpeg(path, stored_as_ink=False):
    from PIL import Image
    image = Image.open(path)
    image.load()
    if image.mode == "CMYK":
        out = bytearray()
        for pixel in image.getdata():
            # Pillow takes every CMYK JPEG as Adobe's, storing 255 - ink; titlekit does so only
            # when the Adobe marker says so, and otherwise takes the stored values as ink.
            c, m, y, k = (255 - v for v in pixel) if stored_as_ink else pixel
            out += bytes(rounded((255 - v) * (255 - k), 255) for v in (c, m, y))
        return image.width, image.height, bytes(out)
    return image.width, image.height, image.convert("RGB").tobytes()


def upright(path):
    from PIL import Image, ImageOps
    image = ImageOps.exif_transpose(Image.open(path)).convert("RGB")
    return image.width, image.height, image.tobytes()


def auto_orient(path):
    ppm = subprocess.run(["/usr/bin/convert", path, "-auto-orient", "-depth", "8", "ppm:-"],
                         capture_output=True, check=True).stdout
    magic, width, height, largest, pixels = ppm.split(maxsplit=4)
    assert magic == b"P6" and largest == b"255"
    return int(width), int(height), pixels


def over_black(width, height, rgba):
    out = bytearray()
    for i in range(0, len(rgba), 4):
        alpha = rgba[i + 3]
        out += bytes(rounded(c * alpha * 255, 255 * 255) for c in rgba[i:i + 3])
    return width, height, bytes(out)


def pam_rgba(pam):
    end = pam.index(b"ENDHDR\n") + len(b"ENDHDR\n")
    fields = dict(line.split(b" ", 1) for line in pam[:end].split(b"\n")[1:-2])
    assert fields[b"DEPTH"] == b"4" and fields[b"MAXVAL"] == b"255"
    return int(fields[b"WIDTH"]), int(fields[b"HEIGHT"]), pam[end:]


def webp(path, scale=None):
    words = ["dwebp", "-quiet", path, "-pam", "-o", "-"]
    if scale:
        words[2:2] = ["-scale"] + scale.split("x")
    return over_black(*pam_rgba(subprocess.run(words, capture_output=True, check=True).stdout))


def webp_pillow(path, frame):
    from PIL import Image
    image = Image.open(path)
    image.seek(frame)
    rgba = image.convert("RGBA")
    return over_black(rgba.width, rgba.height, rgba.tobytes())


def main():
    readers = {"png": png, "jpeg": jpeg, "jpeg-without-adobe": lambda p: jpeg(p, True),
               "upright": upright, "auto-orient": auto_orient, "webp": webp}
    kind, path = sys.argv[1], sys.argv[2]
    if kind.startswith("webp-scaled-"):
        width, height, rgb = webp(path, kind[len("webp-scaled-"):])
    elif kind.startswith("webp-pillow-"):
        width, height, rgb = webp_pillow(path, int(kind[len("webp-pillow-"):]))
    else:
        width, height, rgb = readers[kind](path)
    sys.stdout.buffer.write(b"%d %d\n" % (width, height) + rgb)


main()
