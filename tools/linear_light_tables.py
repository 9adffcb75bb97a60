#!/usr/bin/env python3
"""Prints the constants of src/colour/linear_light.cpp.

Worked in 60-digit decimals and rounded to single precision by integer arithmetic, so the
constants do not depend on any C library's pow. Run: python3 tools/linear_light_tables.py;
with --check FILE it says whether FILE holds exactly these constants, in this order.

- linear[v]: the float nearest to the sRGB decoding of v / 255 (ties to even).
- threshold[k]: the smallest float whose sRGB encoding, times 255, is at least k + 0.5; a linear
  value at or above it rounds to k + 1 or more.
"""
import re
import sys
from decimal import Decimal, getcontext
from fractions import Fraction

getcontext().prec = 60


def decode(c):
    """sRGB-encoded value in [0, 1] to linear light."""
    if c <= Decimal("0.04045"):
        return c / Decimal("12.92")
    return ((c + Decimal("0.055")) / Decimal("1.055")) ** Decimal("2.4")


def encode(x):
    """Linear light in [0, 1] to the sRGB-encoded value."""
    if x <= Decimal("0.0031308"):
        return x * Decimal("12.92")
    return Decimal("1.055") * x ** (Decimal(1) / Decimal("2.4")) - Decimal("0.055")


def float_grid(value):
    """The single-precision numbers either side of a positive normal value: (below, step)."""
    q = Fraction(value)
    exponent = 0
    while q >= 2:
        q /= 2
        exponent += 1
    while q < 1:
        q *= 2
        exponent -= 1
    step = Fraction(2) ** (exponent - 23)
    below = (Fraction(value) // step) * step
    return below, step


def nearest_float(value):
    if value == 0:
        return Fraction(0)
    below, step = float_grid(value)
    rest = Fraction(value) - below
    if rest * 2 > step or (rest * 2 == step and (below / step) % 2 == 1):
        return below + step
    return below


def ceiling_float(value):
    below, step = float_grid(value)
    return below if below == Fraction(value) else below + step


def hex_float(f):
    if f == 0:
        return "0x0p+0f"
    mantissa, exponent = f, 0
    while mantissa >= 2:
        mantissa /= 2
        exponent += 1
    while mantissa < 1:
        mantissa *= 2
        exponent -= 1
    bits = mantissa * 2**23
    assert bits.denominator == 1
    return "0x1.%06xp%+df" % ((int(bits) - 2**23) << 1, exponent)


def to_decimal(f):
    return Decimal(f.numerator) / Decimal(f.denominator)


linear = [nearest_float(decode(Decimal(v) / 255)) for v in range(256)]
thresholds = []
for k in range(255):
    half = (Decimal(k) + Decimal("0.5")) / 255
    t = ceiling_float(decode(half))
    # The smallest such float: it encodes at or above the half step, the float below it does not.
    _, step = float_grid(t)
    assert encode(to_decimal(t)) >= half
    assert encode(to_decimal(t - step)) < half
    thresholds.append(t)


def print_table(name, values):
    print(f"{name} = {{")
    for i in range(0, len(values), 4):
        print("    " + ", ".join(hex_float(f) for f in values[i:i + 4]) + ",")
    print("};")


if len(sys.argv) == 3 and sys.argv[1] == "--check":
    with open(sys.argv[2], encoding="utf-8") as source:
        held = re.findall(r"0x[0-9a-f.]+p[+-]?[0-9]+f", source.read())
    wanted = [hex_float(f) for f in linear + thresholds]
    if held != wanted:
        sys.exit(f"{sys.argv[2]} does not hold the {len(wanted)} constants this script makes")
    print(f"{sys.argv[2]}: all {len(wanted)} constants as made here")
else:
    print_table("linear", linear)
    print_table("thresholds", thresholds)
