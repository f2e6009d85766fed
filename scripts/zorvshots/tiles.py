"""The human's hand read off the screen: each tile face matched against the stand-in tree's own
face pictures (read from its resource archive) drawn at the screen's size."""

import struct
import zlib


def unpack(data, size):
    """The bytes of an LZSS-packed archive entry: a ring of 4096 bytes written from 4078, flag
    bytes read low bit first, a set bit a literal, a clear one a 12-bit position and a length."""
    ring, r, flags, i, out = bytearray(4096), 4078, 0, 0, bytearray()
    while len(out) < size:
        flags >>= 1
        if not flags & 0x100:
            if i >= len(data):
                break
            flags, i = data[i] | 0xFF00, i + 1
        if flags & 1:
            if i >= len(data):
                break
            c, i = data[i], i + 1
            out.append(c)
            ring[r], r = c, (r + 1) & 4095
        else:
            if i + 1 >= len(data):
                break
            position, length, i = data[i] | (data[i + 1] & 0xF0) << 4, (data[i + 1] & 0x0F) + 3, i + 2
            for k in range(length):
                c = ring[(position + k) & 4095]
                out.append(c)
                ring[r], r = c, (r + 1) & 4095
    return bytes(out)


def archive_files(path, wanted):
    """The named entries of a resource archive: {name: bytes}."""
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack("<I", data[:4])[0]
    found = {}
    for k in range(count):
        entry = data[32 + 272 * k:32 + 272 * (k + 1)]
        name = entry[:260].split(b"\0")[0].decode("ascii", "replace")
        if name in wanted:
            at = struct.unpack("<I", entry[260:264])[0]
            size, packed = struct.unpack("<II", data[at + 16:at + 24])
            found[name] = unpack(data[at + 36:at + 36 + packed], size)
    return found


class Picture:
    """RGB pixels, of a PNG file or of a face drawn at the screen's size."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    @staticmethod
    def from_png(data):
        pos, idat = 8, b""
        while pos + 8 <= len(data):
            size = struct.unpack(">I", data[pos:pos + 4])[0]
            kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + size]
            pos += 12 + size
            if kind == b"IHDR":
                width, height, _, colour = struct.unpack(">IIBB", body[:10])
            elif kind == b"IDAT":
                idat += body
        step = {2: 3, 6: 4}[colour]
        raw, stride = zlib.decompress(idat), width * step
        prev, rows = bytearray(stride), []
        for y in range(height):
            kind = raw[y * (stride + 1)]
            line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
            for i in range(stride):
                a = line[i - step] if i >= step else 0
                b = prev[i]
                c = prev[i - step] if i >= step else 0
                if kind == 1:
                    line[i] = (line[i] + a) & 255
                elif kind == 2:
                    line[i] = (line[i] + b) & 255
                elif kind == 3:
                    line[i] = (line[i] + (a + b) // 2) & 255
                elif kind == 4:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            prev = line
            rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        return Picture(width, height, rows)

    def at(self, x, y):
        return self.rows[y][x]

    def blend(self, x, y):
        x0, y0 = int(x), int(y)
        fx, fy = x - x0, y - y0
        x1, y1 = min(x0 + 1, self.width - 1), min(y0 + 1, self.height - 1)
        a, b, c, d = self.at(x0, y0), self.at(x1, y0), self.at(x0, y1), self.at(x1, y1)
        return tuple((a[k] * (1 - fx) + b[k] * fx) * (1 - fy) + (c[k] * (1 - fx) + d[k] * fx) * fy for k in range(3))


def rgb(s, x, y):
    p = s.at(x, y)
    return (p >> 16, (p >> 8) & 255, p & 255)


# Tile kinds 0-33: characters, circles and bamboo 1-9, then East, South, West, North, white,
# green and red; the stand-in face pictures of each.
FACE_FILES = ["mjtx0%d0%d.png" % (suit, n) for suit in (3, 4, 5) for n in range(1, 10)] + \
             ["mjtx020%d.png" % n for n in range(1, 8)]
WHITE = 31
GRID_U, GRID_V = 24, 24     # the samples across and down a face
FACE_W, FACE_H = 28, 27     # a hand tile's face on the screen, inside its rim


def grid(picture, face):
    """The face's colours on the grid: face is (top left, top right, bottom left, bottom right, top
    row, bottom row), the sides leaning as the table's perspective leans them."""
    tl, tr, bl, br, top, bottom = face
    cells = []
    for j in range(GRID_V):
        for i in range(GRID_U):
            acc = [0, 0, 0]
            for sj in (0.17, 0.5, 0.83):
                v = (j + sj) / GRID_V
                y = int(round(top + (bottom - top) * v))
                left, right = tl + (bl - tl) * v, tr + (br - tr) * v
                for si in (0.17, 0.5, 0.83):
                    p = picture(int(round(left + (right - left) * (i + si) / GRID_U)), y)
                    acc[0] += p[0]
                    acc[1] += p[1]
                    acc[2] += p[2]
            cells.append((acc[0] / 9, acc[1] / 9, acc[2] / 9))
    return cells


def ink(cells):
    """How dark each cell is against the face's own ground (its lighter quarter)."""
    ground = sorted(sum(c) for c in cells)[len(cells) * 3 // 4] or 1
    return [max(0.0, 1.0 - sum(c) / ground) for c in cells]


def smoothed(v):
    out = []
    for j in range(GRID_V):
        for i in range(GRID_U):
            near = [v[jj * GRID_U + ii] for jj in (j - 1, j, j + 1) for ii in (i - 1, i, i + 1)
                    if 0 <= jj < GRID_V and 0 <= ii < GRID_U]
            out.append(sum(near) / len(near))
    return out


def unit(v):
    mean = sum(v) / len(v)
    d = [a - mean for a in v]
    norm = sum(a * a for a in d) ** 0.5
    return [a / norm for a in d] if norm > 1e-9 else None


def suit_of(cells):
    """0-2 for the suits by the tint of the face's ground, 3 for an honour's plain ground."""
    lit = sorted(cells, key=sum)[len(cells) // 2:]
    r, g, b = (sum(c[k] for c in lit) / len(lit) for k in range(3))
    if b > r + 6 and b > g:
        return 1
    if g > r + 6 and g > b + 6:
        return 2
    if r > b + 12 and r > g + 4 and r - g > (g - b) * 0.6:
        return 0
    return 3


class HandReader:
    """Reads the human's hand off the screen while the action bar is closed."""

    def __init__(self, archive):
        files = archive_files(archive, set(FACE_FILES))
        self.looks = {}     # kind: [unit vectors of its face drawn at several sub-pixel offsets]
        for kind, name in enumerate(FACE_FILES):
            face = Picture.from_png(files[name])
            looks = []
            for dx in (0.0, 0.33, 0.67):
                for dy in (0.0, 0.33, 0.67):
                    # Drawn at the screen's size by sampling, as the table's texture is.
                    rows = [[face.blend(2 + (x + dx) * 60.0 / FACE_W, 2 + (y + dy) * 82.0 / FACE_H)
                             for x in range(FACE_W)] for y in range(FACE_H)]
                    cells = grid(lambda x, y: rows[y][x], (0, FACE_W - 1, 0, FACE_W - 1, 0, FACE_H - 1))
                    looks.append(ink(cells))
            self.looks[kind] = [u for u in (unit(self.part(kind)(smoothed(v))) for v in looks) if u]

    @staticmethod
    def part(kind):
        # A suited tile's number is the upper half of its face; its sign below is the suit's.
        return (lambda v: v[:GRID_U * GRID_V // 2]) if kind < 27 else (lambda v: v)

    def kind(self, cells):
        """The kind of a face's cells, or None when nothing matches well."""
        suit = suit_of(cells)
        v = ink(cells)
        if suit == 3 and sum(v) / len(v) < 0.02:
            return WHITE
        kinds = range(9 * suit, 9 * suit + 9) if suit < 3 else [k for k in range(27, 34) if k != WHITE]
        best, score = None, 0.8
        for k in kinds:
            u = unit(self.part(k)(smoothed(v)))
            if u is None:
                continue
            for look in self.looks[k]:
                s = sum(a * b for a, b in zip(u, look))
                if s > score:
                    best, score = k, s
        return best

    def read(self, s):
        """[(kind or None, x, y to click)] of the hand's tiles left to right, the drawn tile last;
        [] when no hand is in sight."""
        out = []
        for face in hand_faces(s):
            tl, tr, bl, br, top, bottom = face
            out.append((self.kind(grid(lambda x, y: rgb(s, x, y), face)), (tl + tr + bl + br) // 4, (top + bottom) // 2))
        return out


def lit(p):
    return p[0] + p[1] + p[2] >= 560


def lit_runs(s, y, x0, x1):
    """The runs of light face pixels along a row, at least 12 wide."""
    out, start = [], None
    for x in range(max(0, x0), min(s.width, x1)):
        if lit(rgb(s, x, y)):
            if start is None:
                start = x
        elif start is not None:
            out.append((start, x - 1))
            start = None
    if start is not None:
        out.append((start, min(s.width, x1) - 1))
    return [r for r in out if r[1] - r[0] >= 12]


def lowest_tile_row(s, x):
    """The lowest row of the hand's tiles in a column (the face's bottom rim), or None."""
    for y in range(s.height - 1, 470, -1):
        if sum(abs(a - b) for a, b in zip(rgb(s, x, y), (0x1E, 0x64, 0x32))) >= 30:
            return y
    return None


def hand_faces(s):
    """The hand's tile faces along the bottom of the table, each inside its rim 27 rows tall:
    [(top left, top right, bottom left, bottom right, top row, bottom row)]. A tile under the
    pointer stands raised and is not among them. The hand's tiles all stand on one row: a light
    face whose column ends lower down has something over or below it (a line's box, a panel),
    and then the hand is not read at all, as that plain white would read as white dragons."""
    if not s.width:
        return []
    base = lowest_tile_row(s, 60)
    if base is None or base < 540:
        return []
    faces = []
    for a, b in lit_runs(s, base - 2, 20, 790):
        rim = lowest_tile_row(s, (a + b) // 2)
        if rim is None or abs(rim - base) > 2:
            return []
        middle = (a + b) // 2
        tops = [t for t in lit_runs(s, rim - 27, a - 14, b + 14) if t[0] <= middle + 6 and t[1] >= middle - 6]
        top = tops[0] if tops else (a, b)
        faces.append((top[0], top[1], a, b, rim - 27, rim - 1))
    return faces


# A row through the faces of the human's hand.
HAND_Y = 556


def hand_end(s):
    """The x just right of the human's hand: the last light tile face along the hand's row."""
    if not s.width:
        return 0
    for x in range(790, 200, -1):
        p = s.at(x, HAND_Y)
        if sum((p >> k) & 255 for k in (0, 8, 16)) > 560:
            return x
    return 0
