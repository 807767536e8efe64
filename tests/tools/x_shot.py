#!/usr/bin/python3
"""Saves the X screen ($DISPLAY) as a PNG, with nothing but libX11 and the standard library (for sessions
with no ImageMagick). A test tool, not part of the suite:

  x_shot.py FILE
"""
import ctypes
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


display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
width, height = x11.XDisplayWidth(display, 0), x11.XDisplayHeight(display, 0)
image = ctypes.cast(x11.XGetImage(display, x11.XDefaultRootWindow(display), 0, 0, width, height,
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


with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
              chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))
