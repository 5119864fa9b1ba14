"""PNG pictures read with the standard library alone (8-bit grey, RGB or RGBA, not interlaced:
what the game writes), and the tolerance check the web tests use."""

import struct
import zlib


def read_png(data):
    """(width, height, rgba bytes) of a PNG given as bytes."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace != 0 or colour not in (0, 2, 4, 6):
                raise ValueError(f"unsupported PNG (depth {depth}, colour type {colour}, interlace {interlace})")
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    pixels = b"".join(rows)
    if channels == 4:
        return width, height, pixels
    out = bytearray()
    for i in range(0, len(pixels), channels):
        px = pixels[i:i + channels]
        if channels == 3:
            out += px + b"\xff"
        elif channels == 1:
            out += px * 3 + b"\xff"
        else:
            out += px[:1] * 3 + px[1:]
    return width, height, bytes(out)


def share_within(a, b, levels=3):
    """The share of pixels whose every channel differs by at most `levels` (pictures of one size)."""
    wa, ha, pa = read_png(a)
    wb, hb, pb = read_png(b)
    if (wa, ha) != (wb, hb):
        raise AssertionError(f"sizes differ: {wa}x{ha} against {wb}x{hb}")
    close = 0
    for i in range(0, len(pa), 4):
        if (abs(pa[i] - pb[i]) <= levels and abs(pa[i + 1] - pb[i + 1]) <= levels and
                abs(pa[i + 2] - pb[i + 2]) <= levels and abs(pa[i + 3] - pb[i + 3]) <= levels):
            close += 1
    return close / (wa * ha)
