"""A read-back of the X root window, the share of its pixels near a colour, and its PNG."""

import struct
import zlib


class Screen:
    """A read-back of the X root window: 0xRRGGBB pixels."""

    def __init__(self, data):
        self.width = self.height = 0
        self.rows = []
        if len(data) < 100:
            return
        (header, _, fmt, _, width, height, _, byte_order, _, _, _, bpp, line) = struct.unpack(">13I", data[:52])
        colours = struct.unpack(">I", data[76:80])[0]
        start = header + colours * 12
        if fmt != 2 or bpp not in (24, 32) or start + line * height > len(data):
            return
        step = bpp // 8
        rows = []
        for y in range(height):
            row = data[start + y * line:start + y * line + width * step]
            if byte_order == 0:  # BGR(X)
                rgb = bytearray(width * 3)
                rgb[0::3] = row[2::step]
                rgb[1::3] = row[1::step]
                rgb[2::3] = row[0::step]
            else:
                o = 1 if step == 4 else 0
                rgb = bytearray(width * 3)
                rgb[0::3] = row[o::step]
                rgb[1::3] = row[o + 1::step]
                rgb[2::3] = row[o + 2::step]
            rows.append(bytes(rgb))
        self.width, self.height, self.rows = width, height, rows

    def at(self, x, y):
        r = self.rows[y]
        return r[3 * x] << 16 | r[3 * x + 1] << 8 | r[3 * x + 2]

    def share(self, left, top, right, bottom, colour, tolerance=48, step=3):
        """The share of sampled pixels (every step-th across and down) of the rectangle close to
        the colour."""
        if not self.width:
            return 0.0
        near = count = 0
        for y in range(top, bottom, step):
            for x in range(left, right, step):
                p = self.at(x, y)
                d = sum(abs(((p >> s) & 255) - ((colour >> s) & 255)) for s in (0, 8, 16))
                near += d < tolerance
                count += 1
        return near / count if count else 0.0

    def png(self):
        raw = b"".join(b"\0" + r for r in self.rows)

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        head = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
