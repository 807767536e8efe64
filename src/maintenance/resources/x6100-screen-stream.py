# X6100 screen stream: runs on the radio under "python3 -u -", fed through a root ssh session.
#
# It opens one temporary TCP port on the address it is given, announces it on standard output as
# "QSP1 <port>", accepts a single client, checks the 32-byte live-view key that client sends first,
# and then answers every request byte "F" with one frame: a 24-byte "QSJ1" header and a PNG image of
# the 480 x 800 framebuffer. It only reads the display; it never sends input events, CAT or PTT
# commands and never writes a file. It ends when its client or its ssh session goes away.
#
# Python 3 standard library only, and no syntax newer than the radio's interpreter may know.

import hmac
import os
import select
import socket
import struct
import sys
import zlib

WIDTH = 480
HEIGHT = 800
BYTES_PER_PIXEL = 4
STRIDE = WIDTH * BYTES_PER_PIXEL
KEY_BYTES = 32
MAX_PAYLOAD = 500000
REQUEST = b"F"
ACCEPT_TIMEOUT_SECONDS = 30.0
KEY_TIMEOUT_SECONDS = 10.0

FRAMEBUFFER = "/dev/fb0"
PAN_FILE = "/sys/class/graphics/fb0/pan"
# Test seam only: the test harness points the script at a file standing in for the display.
TEST_FRAMEBUFFER_VARIABLE = "X6100_SCREEN_TEST_FRAMEBUFFER"

# Each step keeps fewer low bits of every colour channel, so a busy waterfall still fits the
# payload limit: two bits per channel of any picture compress to well under 500,000 bytes.
COLOUR_MASKS = (0xFF, 0xF8, 0xC0)


class SessionEnded(Exception):
    pass


def framebuffer_source():
    path = os.environ.get(TEST_FRAMEBUFFER_VARIABLE)
    if path:
        return path, None
    return FRAMEBUFFER, PAN_FILE


def visible_offset(pan_file):
    # A double-buffered display shows the buffer that the pan offset names.
    if pan_file is None:
        return 0
    try:
        with open(pan_file, "r") as handle:
            text = handle.read().strip()
        y = int(text.split(",")[1])
    except (OSError, ValueError, IndexError):
        return 0
    return max(0, y) * STRIDE


def read_display(path, pan_file):
    size = STRIDE * HEIGHT
    fd = os.open(path, os.O_RDONLY)
    try:
        offset = visible_offset(pan_file)
        data = os.pread(fd, size, offset)
        if len(data) < size and offset:
            data = os.pread(fd, size, 0)
    finally:
        os.close(fd)
    if len(data) < size:
        raise SessionEnded("The display buffer %s holds %d bytes, fewer than one screen." % (path, len(data)))
    return data


def png_chunk(kind, body):
    crc = zlib.crc32(kind + body) & 0xFFFFFFFF
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)


def encode_png(pixels, mask):
    # The framebuffer holds 32-bit pixels, blue first; PNG wants red, green, blue.
    rgb = bytearray(WIDTH * HEIGHT * 3)
    rgb[0::3] = pixels[2::4]
    rgb[1::3] = pixels[1::4]
    rgb[2::3] = pixels[0::4]
    if mask != 0xFF:
        table = bytes(value & mask for value in range(256))
        rgb = rgb.translate(table)
    row = WIDTH * 3
    rows = [b"\x00" + bytes(rgb[y * row:(y + 1) * row]) for y in range(HEIGHT)]
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + png_chunk(b"IEND", b""))


def encode_frame(pixels, sequence):
    for mask in COLOUR_MASKS:
        payload = encode_png(pixels, mask)
        if len(payload) <= MAX_PAYLOAD:
            header = struct.pack("<4sIIIII", b"QSJ1", WIDTH, HEIGHT, STRIDE, len(payload), sequence)
            return header + payload
    raise SessionEnded("The display image did not fit one frame.")


def wait_readable(sock, timeout):
    # Waits for the socket while watching the ssh session: once ssh is gone, standard output reports
    # an error or a hang-up and the script ends.
    poller = select.poll()
    poller.register(sock.fileno(), select.POLLIN)
    poller.register(sys.stdout.fileno(), 0)
    waited = 0.0
    while True:
        slice_seconds = 1.0
        for fd, events in poller.poll(int(slice_seconds * 1000)):
            if fd == sys.stdout.fileno():
                raise SessionEnded("The ssh session ended.")
            if events & (select.POLLIN | select.POLLHUP | select.POLLERR):
                return
        waited += slice_seconds
        if timeout is not None and waited >= timeout:
            raise SessionEnded("Timed out waiting for the live view.")


def receive_exactly(sock, count, timeout):
    data = b""
    while len(data) < count:
        wait_readable(sock, timeout)
        piece = sock.recv(count - len(data))
        if not piece:
            raise SessionEnded("The live view closed its connection.")
        data += piece
    return data


def accept_one(address):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        listener.bind((address, 0))
        listener.listen(1)
        port = listener.getsockname()[1]
        sys.stdout.write("QSP1 %d\n" % port)
        sys.stdout.flush()
        wait_readable(listener, ACCEPT_TIMEOUT_SECONDS)
        client, _ = listener.accept()
    finally:
        listener.close()
    return client


def serve(client, key):
    path, pan_file = framebuffer_source()
    offered = receive_exactly(client, KEY_BYTES, KEY_TIMEOUT_SECONDS)
    if not hmac.compare_digest(offered, key):
        raise SessionEnded("The live-view key did not match.")
    sequence = 0
    while True:
        if receive_exactly(client, 1, None) != REQUEST:
            raise SessionEnded("The live view sent an unknown request.")
        client.sendall(encode_frame(read_display(path, pan_file), sequence))
        sequence = (sequence + 1) & 0xFFFFFFFF


def main_tcp(address, key):
    if len(key) != KEY_BYTES:
        sys.stderr.write("The live-view key has the wrong length.\n")
        return 2
    try:
        client = accept_one(address)
    except (SessionEnded, OSError) as error:
        sys.stderr.write("%s\n" % error)
        return 1
    try:
        serve(client, key)
    except SessionEnded as error:
        sys.stderr.write("%s\n" % error)
    except OSError as error:
        sys.stderr.write("The video connection failed: %s\n" % error)
    finally:
        client.close()
    return 0


if __name__ == "__main__":
    # Run by hand for a look at the protocol: python3 x6100-screen-stream.py 127.0.0.1 <64 hex digits>
    sys.exit(main_tcp(sys.argv[1], bytes.fromhex(sys.argv[2])))
