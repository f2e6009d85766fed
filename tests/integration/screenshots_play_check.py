#!/usr/bin/env python3
"""Checks what the screenshot walk's scripted human knows of its hand: when a ron may be taken
(never while the hand could be furiten by what the walk saw), when riichi is worth declaring, which
cell of the action bar it clicks, how it tells a new deal or a lost track from its own reads, what
it gives away while folding, that it takes a picture for the bar only once the bar is drawn, and
that it writes the first hand from a look at the table. Usage: screenshots_play_check.py SCRIPT
(scripts/screenshots); exit status 0 when every case holds."""

import os
import sys
import types


def load(path):
    """The names the cases use from the walk's package beside the script (scripts/zorvshots), its
    modules' in one namespace, and the module that plays a match, whose clock the cases replace."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(path)))
    from zorvshots import hands, match, play, screen, screens, tiles, xserver
    names = types.SimpleNamespace()
    for module in (xserver, screen, screens, tiles, hands, play, match):
        vars(names).update((k, v) for k, v in vars(module).items() if not k.startswith("_"))
    return names, match


def tiles(text):
    """Kinds from "123m 55p 7z": m, p, s suits 1-9, z honours 1-7 (East to red)."""
    out = []
    for group in text.split():
        base = {"m": 0, "p": 9, "s": 18, "z": 27}[group[-1]]
        out += [base + int(d) - 1 for d in group[:-1]]
    return out


# 13 tiles ready on 1p/4p; a far other deal.
READY = tiles("123m 456m 789m 23p 55s")
WAITS = tiles("1p 4p")
OTHER = tiles("19m 19p 19s 1234567z")

# The action bar's cells by what they do, and bars as the walk sees them (the quit, menu and
# info cells are always enabled).
BASE = {0, 1, 2}
PASS_ONLY = BASE | {9}
RON_BAR = BASE | {8, 9}
TSUMO_BAR = BASE | {7, 9}
RIICHI_BAR = BASE | {6, 9}
PON_BAR = BASE | {3, 9}


def hand(thirteen, drawn):
    return sorted(thirteen) + [drawn]


def run(m, steps):
    """Plays steps on a fresh Play and gives (the Play, the cells it clicked on each bar):
    ("turn", 14 tiles) a hand read on its turn, ("discard", 14 tiles, index) a click on that tile,
    ("want", 14 tiles, index) a right click for a riichi with that discard, ("bar", cells) an open
    bar with those cells enabled, clicked as the walk chooses, ("riichi", 14 tiles, index) the
    riichi pressed for that discard, ("held", 13 tiles) a hand read between its turns, ("unseen",)
    a tile at the hand's end given away unread, ("pass",) a ron offered and passed."""
    play = m.Play()
    clicked = []
    for step in steps:
        if step[0] == "turn":
            play.turn(step[1])
        elif step[0] == "discard":
            play.discarding(step[1], step[2])
        elif step[0] == "want":
            play.wanted = (step[1], step[2])
        elif step[0] == "bar":
            cell = play.bar_choice(step[1])
            play.pressed(cell, step[1])
            clicked.append(cell)
        elif step[0] == "riichi":
            play.declaring = (step[1], step[2])
        elif step[0] == "held":
            play.held(step[1])
        elif step[0] == "unseen":
            play.discarded_unseen()
        elif step[0] == "pass":
            play.pressed(m.BAR_PASS, RON_BAR)
    return play, clicked


class FakeGame:
    """Enough of the walk's Game for where(): the last note of a build with the test hooks."""

    def __init__(self, note):
        self.last_note = note

    def note(self):
        return self.last_note


def picture(m, fill, bar=False):
    """A screen of one colour, with the action bar's cells drawn along the bottom when bar."""
    s = m.Screen(b"")
    s.width, s.height = m.WIDTH, m.HEIGHT
    row = bytes([fill >> 16, (fill >> 8) & 255, fill & 255]) * m.WIDTH
    cells = bytes([0x2A, 0x4A, 0x7A]) * m.WIDTH
    s.rows = [cells if bar and y >= 560 else row for y in range(m.HEIGHT)]
    return s


class ScriptedGame:
    """Enough of the walk's Game for match(): a build without notes whose screens (named, each
    with its picture) move on at clicks as moves says, {(screen, x, y): next screen}; the hand
    is not read. It records each screen written with the screen then shown."""

    def __init__(self, pictures, start, moves):
        self.pictures, self.screen, self.moves = pictures, start, moves
        self.saved, self.written = set(), []
        self.reader, self.last_note = False, None
        self.x, self.y = 400, 300
        self.looks = 0
        self.game = self

    def poll(self):
        return None

    def note(self):
        return None

    def left(self):
        return 1 if self.looks < 300 else 0

    def stalled(self, _):
        return False

    def shot(self):
        self.looks += 1
        return self.pictures[self.screen]

    def move(self, x, y, steps=8):
        self.x, self.y = x, y

    def click(self, x, y, button=1, still=None, steps=8):
        self.move(x, y)
        if still is not None and not still(self.shot()):
            return False
        self.screen = self.moves.get((self.screen, x, y), self.screen)
        return True

    def save(self, name, screen=None):
        self.saved.add(name)
        self.written.append((name, self.screen))


def main():
    m, matching = load(sys.argv[1])
    matching.time = type("Clock", (), {"sleep": staticmethod(lambda _: None), "time": staticmethod(lambda: 0.0)})
    failed = []

    def check(name, got, want):
        if got != want:
            failed.append("%s: got %r, want %r" % (name, got, want))

    def played(name, steps):
        """run(), a case that raises failing alone."""
        try:
            return run(m, steps)
        except Exception as e:      # noqa: BLE001 - any fault of the script is a failed case
            failed.append("%s: raised %r" % (name, e))
            return None, None

    check("waits of a two-sided wait", m.waits(READY), WAITS)
    check("waits of seven pairs", m.waits(tiles("1133m 55p 77s 1122z 6z")), tiles("6z"))
    check("shanten of a complete hand", m.shanten(m.counts_of(READY + tiles("1p"))), -1)

    # The hand before the discard that makes it READY: READY and a west, the west going out.
    before = hand(READY, tiles("3z")[0])
    gone = len(before) - 1
    drawn_9s = hand(READY, tiles("9s")[0])
    declared = [("turn", before), ("riichi", before, gone), ("discard", before, gone)]
    # Ready on 5p/5s once the red goes; a click on a 5p first, not taken, then the red.
    shanpon = hand(tiles("123m 456m 789m 55p 55s"), tiles("7z")[0])
    lost = hand(tiles("123m 456m 789m 23p 5s 9s"), 0)
    other = hand(OTHER, tiles("1z")[0])
    cases = [
        # (name, steps, may take a ron)
        ("in riichi, nothing given that it waits on", declared, True),
        # Outside riichi a wait another seat let go without an offer (no yaku on that tile, say)
        # makes the hand furiten too, and the walk does not see the other seats' discards.
        ("ready outside riichi", [("turn", before), ("discard", before, gone)], False),
        ("a wait among its own discards",
         [("turn", hand(READY, WAITS[1])), ("riichi", hand(READY, WAITS[1]), 13),
          ("discard", hand(READY, WAITS[1]), 13)], False),
        ("a ron passed in riichi", declared + [("pass",)], False),
        ("a ron passed before riichi, then the riichi's discard",
         [("turn", drawn_9s), ("discard", drawn_9s, 13), ("pass",)] + declared, True),
        ("a ron passed in riichi lasts the hand",
         declared + [("pass",), ("turn", drawn_9s), ("discard", drawn_9s, 13)], False),
        ("a discard click not taken is not counted",
         [("turn", shanpon), ("discard", shanpon, 9), ("turn", shanpon), ("riichi", shanpon, 13),
          ("discard", shanpon, 13)], True),
        ("the same tile drawn again after a pass in riichi keeps the pass",
         [("turn", drawn_9s), ("riichi", drawn_9s, 13), ("discard", drawn_9s, 13), ("pass",),
          ("turn", drawn_9s), ("discard", drawn_9s, 13)], False),
        ("a hand a tile off what it left is one it lost track of",
         declared + [("turn", lost), ("discard", lost, 13)], False),
        ("a new deal forgets the discards of the last",
         [("turn", hand(READY, WAITS[1])), ("discard", hand(READY, WAITS[1]), 13),
          ("turn", other), ("discard", other, 13)] + declared, True),
        ("a tile it could not read", [("turn", before[:3] + [None] + before[4:]), ("riichi", before, gone),
                                      ("discard", before[:3] + [None] + before[4:], gone)], False),
        ("a hand of 13 between its turns as it left it", declared + [("held", READY)], True),
        ("a hand of 13 between its turns a tile off", declared + [("held", lost[:13])], False),
        ("a hand of 13 of a new deal ends its riichi", declared + [("held", OTHER)], False),
        ("a tile given away unread", declared + [("unseen",)], False),
        ("a tile given away unread, then a new deal read and a riichi",
         [("turn", other), ("discard", other, 13), ("unseen",), ("held", READY), ("turn", before),
          ("riichi", before, gone), ("discard", before, gone)], False),
    ]
    for name, steps, want in cases:
        play = played(name, steps)[0]
        if play:
            check(name, play.may_ron(), want)

    unread = before[:3] + [None] + before[4:]
    riichi_cases = [
        # (name, steps, in riichi after)
        ("a new deal read with a tile unknown ends the last deal's riichi",
         declared + [("turn", sorted(OTHER[:12]) + [None, 0])], False),
        ("its riichi hand read with a tile unknown is still its riichi", declared + [("turn", unread)], True),
    ]
    for name, steps, want in riichi_cases:
        play = played(name, steps)[0]
        if play:
            check(name, play.riichi, want)

    play = m.Play()
    check("riichi when the discard leaves it ready", play.riichi_worth(before, gone), True)
    check("no riichi when the discard leaves it two off", play.riichi_worth(before, 0), False)
    check("no riichi for a complete hand, whose win the bar offers by itself",
          play.riichi_worth(hand(READY, WAITS[0]), 13), False)
    play = run(m, [("turn", hand(READY, WAITS[1])), ("discard", hand(READY, WAITS[1]), 13)])[0]
    check("no riichi on a wait among its own discards", play.riichi_worth(hand(READY, tiles("9s")[0]), 13), False)
    play = m.Play()
    play.refused = before
    check("no riichi where the bar offered none", play.riichi_worth(before, gone), False)

    # Folding while another seat is in riichi.
    mixed = tiles("2m 5m 5m 9m 4p 6p 1s 3s 7s 1z 1z 5z 7z 8p")
    cases = [
        # (name, hand of 14, kinds safe, the kind given away)
        ("a safe kind goes first", mixed, tiles("6p"), tiles("6p")[0]),
        ("then an honour, the one whose loss keeps the hand nearest ready", mixed, set(), tiles("5z")[0]),
        ("then an end", tiles("2m 5m 5m 9m 4p 6p 8p 3s 3s 4s 6s 7s 7s 8s"), set(), tiles("9m")[0]),
        ("a 2 or 8 before the middle", tiles("2m 5m 5m 4p 6p 3s 3s 4s 6s 6s 7s 7s 5p 5p"), set(), tiles("2m")[0]),
    ]
    for name, kinds, safe, want in cases:
        check(name, kinds[m.fold_choice(kinds, set(safe))], want)

    play = run(m, [("turn", before)])[0]
    play.see_riichi([False, True, False])
    check("folding when the best discard leaves it short of ready", play.folding(before, 0), True)
    check("pushing when the discard leaves it ready", play.folding(before, gone), False)
    play.discarding(before, gone)
    check("a kind given away after a riichi is safe against it", play.safe(), {before[gone]})
    play.turn(drawn_9s)
    play.see_riichi([True, True, False])
    check("a kind is safe only against every riichi it was given after", play.safe(), set())
    play.discarding(drawn_9s, 13)
    check("then safe against both", play.safe(), {tiles("9s")[0]})
    play.turn(drawn_9s)
    check("a discard not taken is not safe", play.safe(), set())
    play.turn(hand(OTHER, tiles("1z")[0]))
    check("a new deal has no riichi", (play.threats, play.folding(hand(OTHER, tiles("1z")[0]), 13)), ({}, False))
    play = run(m, [("turn", before), ("riichi", before, gone), ("discard", before, gone), ("turn", drawn_9s)])[0]
    play.see_riichi([True, False, False])
    check("no folding in its own riichi", play.folding(drawn_9s, 0), False)

    # The cells clicked on the bars, and what the walk then knows.
    want = [("turn", before), ("want", before, gone)]
    given_wait = [("turn", hand(READY, WAITS[1])), ("riichi", hand(READY, WAITS[1]), 13),
                  ("discard", hand(READY, WAITS[1]), 13)]
    bars = [
        # (name, steps, cells clicked, may take a ron after, riichi pressed after, a ron passed)
        ("a win on its own draw first", declared + [("bar", TSUMO_BAR | {6})], [7], True, True, False),
        ("a ron in riichi", declared + [("bar", RON_BAR)], [8], True, True, False),
        ("a ron outside riichi is passed", [("turn", before), ("discard", before, gone), ("bar", RON_BAR)],
         [9], False, False, True),
        ("a ron it is furiten for is passed", given_wait + [("bar", RON_BAR)], [9], False, True, True),
        ("a pon offer is passed, and no furiten", declared + [("bar", PON_BAR)], [9], True, True, False),
        ("the bar opened for a riichi", want + [("bar", RIICHI_BAR)], [6], False, True, False),
        ("the bar opened for a riichi offers none", want + [("bar", PASS_ONLY)], [9], False, False, False),
        ("the bar again after the riichi was pressed: the press was not taken",
         want + [("bar", RIICHI_BAR), ("bar", RIICHI_BAR)], [6, 6], False, True, False),
        ("a ron bar after the riichi's discard",
         want + [("bar", RIICHI_BAR), ("discard", before, gone), ("bar", RON_BAR)], [6, 8], True, True, False),
    ]
    for name, steps, cells, may, declaring, passed in bars:
        play, clicked = played(name, steps)
        if not play:
            continue
        check(name + ": cells", clicked, cells)
        check(name + ": may take a ron", play.may_ron(), may)
        check(name + ": riichi pressed", play.declaring is not None, declaring)
        check(name + ": a ron passed", play.passed, passed)
    name = "the bar opened for a riichi offers none: that hand is not asked again"
    play = played(name, want + [("bar", PASS_ONLY)])[0]
    if play:
        check(name, play.refused, before)

    # A build with the test hooks notes the bar as soon as it opens, before it is drawn: the walk
    # takes a look for the bar only once the bar is in the picture.
    felt = 0x1E6432
    check("the bar noted and drawn", m.where(FakeGame((5, 9)), picture(m, felt, bar=True)), "bar")
    check("the bar noted, not drawn yet", m.where(FakeGame((5, 9)), picture(m, felt)) in ("bar", "table"), False)
    check("the bar drawn on a build without notes", m.where(FakeGame(None), picture(m, felt, bar=True)), "bar")
    check("the table on a build without notes", m.where(FakeGame(None), picture(m, felt)), "table")

    # The hand's faces are those along its own row: a line's white box below part of the hand is
    # no row of tiles (its plain white would read as white dragons).
    def tiles_at(boxed):
        s = picture(m, felt)
        rows = [bytearray(r) for r in s.rows]

        def fill(left, top, right, bottom, colour):
            for y in range(top, bottom):
                for x in range(left, right):
                    rows[y][3 * x:3 * x + 3] = bytes([colour >> 16, (colour >> 8) & 255, colour & 255])
        for k in range(14):
            fill(48 + 31 * k, 533, 76 + 31 * k, 559, 0xF0EAD8)     # the face
            fill(48 + 31 * k, 559, 76 + 31 * k, 561, 0x898274)     # its rim
        if boxed:
            fill(240, 572, 560, 600, 0xF8F8F0)
        s.rows = [bytes(r) for r in rows]
        return s
    check("a hand of 14 along its row", len(m.hand_faces(tiles_at(False))), 14)
    check("a hand with a line's box below part of it", m.hand_faces(tiles_at(True)), [])

    # The first hand is written from a look at the table after the click that moves its opening
    # line on: the guidance may open at that click, before the first match of a user.
    table, guidance = picture(m, felt), picture(m, 0x182440)
    title = picture(m, 0x282850)
    g = ScriptedGame({"deal": table, "guidance": guidance, "line": table, "play": table, "title": title}, "deal",
                     {("deal", 400, 250): "guidance", ("guidance", 692, 52): "line", ("line", 400, 250): "play",
                      ("play", 400, 250): "title"})
    try:
        m.match(g)
        check("the first hand written from the table", g.written, [("match-hand", "play")])
    except Exception as e:      # noqa: BLE001
        failed.append("the first hand written from the table: raised %r" % e)

    for line in failed:
        print(line, file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
