#!/usr/bin/env python3
"""Checks what the screenshot walk's scripted human knows of its hand: when a ron may be taken
(never while the hand could be furiten by what the walk saw), when riichi is worth declaring, how
it tells a new deal or a lost track from its own reads, and what it gives away while folding. Usage: screenshots_play_check.py
SCRIPT (scripts/screenshots); exit status 0 when every case holds."""

import importlib.machinery
import importlib.util
import sys


def load(path):
    loader = importlib.machinery.SourceFileLoader("screenshots", path)
    spec = importlib.util.spec_from_loader("screenshots", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def tiles(text):
    """Kinds from "123m 55p 7z": m, p, s suits 1-9, z honours 1-7 (East to red)."""
    out = []
    for group in text.split():
        base = {"m": 0, "p": 9, "s": 18, "z": 27}[group[-1]]
        out += [base + int(d) - 1 for d in group[:-1]]
    return out


# 13 tiles ready on 1p/4p; 13 tiles ready on 3s alone; a far other deal.
READY = tiles("123m 456m 789m 23p 55s")
WAITS = tiles("1p 4p")
OTHER = tiles("19m 19p 19s 1234567z")


def hand(thirteen, drawn):
    return sorted(thirteen) + [drawn]


def run(m, steps):
    """Plays steps on a fresh Play: ("turn", 14 tiles), ("discard", 14 tiles, index), ("pass",),
    ("riichi", 14 tiles, index) (the riichi pressed for that discard). Gives the Play."""
    play = m.Play()
    for step in steps:
        if step[0] == "turn":
            play.turn(step[1])
        elif step[0] == "discard":
            play.discarding(step[1], step[2])
        elif step[0] == "riichi":
            play.declaring = (step[1], step[2])
        elif step[0] == "pass":
            play.passed = True
    return play


def main():
    m = load(sys.argv[1])
    failed = []

    def check(name, got, want):
        if got != want:
            failed.append("%s: got %r, want %r" % (name, got, want))

    check("waits of a two-sided wait", m.waits(READY), WAITS)
    check("waits of seven pairs", m.waits(tiles("1133m 55p 77s 1122z 6z")), tiles("6z"))
    check("shanten of a complete hand", m.shanten(m.counts_of(READY + tiles("1p"))), -1)

    # The hand before the discard that makes it READY: READY and a west, the west going out.
    before = hand(READY, tiles("3z")[0])
    gone = len(before) - 1
    drawn_9s = hand(READY, tiles("9s")[0])
    # Ready on 5p/5s once the red goes; a click on a 5p first, not taken, then the red.
    shanpon = hand(tiles("123m 456m 789m 55p 55s"), tiles("7z")[0])
    cases = [
        # (name, steps, may take a ron)
        ("ready, nothing given that it waits on", [("turn", before), ("discard", before, gone)], True),
        ("a wait among its own discards",
         [("turn", hand(READY, WAITS[1])), ("discard", hand(READY, WAITS[1]), 13)], False),
        ("a ron passed since its last discard", [("turn", before), ("discard", before, gone), ("pass",)], False),
        ("a ron passed, then a draw and discard of its own",
         [("turn", before), ("discard", before, gone), ("pass",), ("turn", drawn_9s),
          ("discard", drawn_9s, 13)], True),
        ("a ron passed in riichi lasts the hand",
         [("turn", before), ("riichi", before, gone), ("discard", before, gone), ("pass",), ("turn", drawn_9s),
          ("discard", drawn_9s, 13)], False),
        ("a discard click not taken is not counted",
         [("turn", shanpon), ("discard", shanpon, 9), ("turn", shanpon), ("discard", shanpon, 13)], True),
        ("the same tile drawn again after a pass in riichi keeps the pass",
         [("turn", drawn_9s), ("riichi", drawn_9s, 13), ("discard", drawn_9s, 13), ("pass",),
          ("turn", drawn_9s), ("discard", drawn_9s, 13)], False),
        ("a hand a tile off what it left is one it lost track of",
         [("turn", before), ("discard", before, gone), ("turn", hand(tiles("123m 456m 789m 23p 5s 9s"), 0)),
          ("discard", hand(tiles("123m 456m 789m 23p 5s 9s"), 0), 13)], False),
        ("a new deal forgets the discards of the last",
         [("turn", hand(READY, WAITS[1])), ("discard", hand(READY, WAITS[1]), 13),
          ("turn", hand(OTHER, tiles("1z")[0])), ("discard", hand(OTHER, tiles("1z")[0]), 13),
          ("turn", before), ("discard", before, gone)], True),
        ("a tile it could not read", [("turn", before[:3] + [None] + before[4:]),
                                      ("discard", before[:3] + [None] + before[4:], gone)], False),
    ]
    for name, steps, want in cases:
        check(name, run(m, steps).may_ron(), want)

    play = run(m, [])
    check("riichi when the discard leaves it ready", play.riichi_worth(before, gone), True)
    check("no riichi when the discard leaves it two off", play.riichi_worth(before, 0), False)
    play = run(m, [("turn", hand(READY, WAITS[1])), ("discard", hand(READY, WAITS[1]), 13)])
    check("no riichi on a wait among its own discards", play.riichi_worth(hand(READY, tiles("9s")[0]), 13), False)
    play = run(m, [])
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

    play = run(m, [("turn", before)])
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
    play = run(m, [("turn", before), ("riichi", before, gone), ("discard", before, gone), ("turn", drawn_9s)])
    play.see_riichi([True, False, False])
    check("no folding in its own riichi", play.folding(drawn_9s, 0), False)

    for line in failed:
        print(line, file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
