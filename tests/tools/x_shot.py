#!/usr/bin/python3
"""Saves the X screen ($DISPLAY) as a PNG, with nothing but libX11 and the standard library (for sessions
with no ImageMagick). A test tool, not part of the suite:

  x_shot.py [-crop WIDTHxHEIGHT+X+Y] FILE
"""
import ctypes
import re
import struct
import sys
import zlib

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


# A crop is read from the server alone: a tool comparing one line's pixels in time need not read the screen.
args = sys.argv[1:]
crop = None
if len(args) == 3 and args[0] == "-crop":
    m = re.fullmatch(r"(\d+)x(\d+)\+(\d+)\+(\d+)", args[1])
    if not m:
        sys.exit(f"-crop takes WIDTHxHEIGHT+X+Y, not {args[1]}")
    crop = [int(g) for g in m.groups()]
    args = args[2:]
if len(args) != 1:
    sys.exit(__doc__)
path = args[0]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
width, height = x11.XDisplayWidth(display, 0), x11.XDisplayHeight(display, 0)
left = top = 0
if crop:
    width, height, left, top = crop
image = ctypes.cast(x11.XGetImage(display, x11.XDefaultRootWindow(display), left, top, width, height,
                                  0xFFFFFFFF, 2), ctypes.POINTER(XImage)).contents
if image.bits_per_pixel != 32:
    sys.exit(f"{image.bits_per_pixel} bits per pixel: only 32 is read")
raw = ctypes.string_at(image.data, image.bytes_per_line * height)
rows = bytearray()
for y in range(height):
    line = raw[y * image.bytes_per_line:y * image.bytes_per_line + width * 4]
    rows.append(0)
    rgb = bytearray(width * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]  # BGRX, little-endian
    rows += rgb


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


with open(path, "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
              chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))
