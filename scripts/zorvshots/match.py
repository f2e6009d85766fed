"""One match played through as the scripted human, until the title comes back."""

import os
import struct
import sys
import time
import zlib

from .hands import discard_choice, fold_choice
from .play import BAR_RIICHI, Play, bar_cell
from .screens import enabled_cells, riichi_sticks, where
from .tiles import HAND_Y, HandReader, hand_end


REST = (516, 592)   # on the human's score panel, right of and below its hand


def match(g):
    """Plays one match until the title comes back, writing the screens of a match not written
    yet. Each click that could move a screen on is made only when a look just before it finds
    the screen it was meant for."""
    def at(*places):
        return lambda s: where(g, s) in places

    def save_and_click_on(place, name=None):
        """Writes the screen at `place` once (as `name`, or as the place) when its animation is
        done, and clicks it on."""
        name = name or place
        if name not in g.saved:
            time.sleep(2.5)
            g.save(name)
        g.click(400, 300, still=at(place), steps=4)
        time.sleep(1.0)

    leaving = False      # the showcase's exit was clicked
    play = Play()        # what the walk knows of the human's hand
    blind = 0            # looks in a row at a hand that could not be read whole
    covered = 0          # clicks off the tiles since a hand of 14 was last read
    unread = 0           # looks in a row at a hand with a tile it could not read
    tried = (None, 0)    # the last hand a tile was chosen from, and how many times
    if g.reader is None:
        try:
            g.reader = HandReader(os.path.join(g.folder, "zorv1000.pr6"))
        except (OSError, LookupError, ValueError, NameError, struct.error, zlib.error) as e:
            print("screenshots: the tile faces could not be read (%s); the drawn tile goes out each turn" % e,
                  file=sys.stderr)
            g.reader = False
    while g.left() > 0:
        if g.game.poll() is not None:
            g.ended()
        s = g.shot()
        if not s.width:
            time.sleep(0.3)
            continue
        if g.stalled(s):
            return
        w = where(g, s)
        if w == "title":
            return
        if w == "standings":
            # The standings go on at a click once their animation is done.
            save_and_click_on("standings")
            continue
        if leaving:
            # Clicks through the showcase's closing lines and fade until the title comes.
            g.click(400, 300, still=lambda s: where(g, s) != "title", steps=4)
            time.sleep(1.5)
            continue
        if w == "showcase":
            if "showcase" not in g.saved:
                time.sleep(2.0)
                g.move(88, 88)
                time.sleep(1.5)
                g.save("showcase")
            leaving = g.click(88, 512, still=at("showcase"))    # its exit
            time.sleep(1.5)
            continue
        if w == "guidance":
            # It opens before the first match of a user: closed by its cross.
            g.click(692, 52, still=at("guidance"))
            time.sleep(1.5)
            continue
        if w in ("backdrop", "black", "other"):
            time.sleep(0.4)
            continue
        if "match-hand" not in g.saved and w == "table":
            # Once the deal has settled, a click moves the round's opening line on; the hand is
            # written from a look at the table then (the guidance may have opened instead).
            time.sleep(8.0)
            if g.click(400, 250, still=at("table"), steps=4):
                time.sleep(1.5)
                look = g.shot()
                if look.width and where(g, look) == "table":
                    g.save("match-hand", look)
            continue
        if w == "win":
            play = Play()       # the hand is over
            save_and_click_on("win", "win-result")
            continue
        if w == "bar":
            cells = enabled_cells(s)
            if (3 in cells or 4 in cells) and "claim-offer" not in g.saved:
                g.move(150, 450)
                g.save("claim-offer")
            # The click is made only on the bar this look found, with the same cells enabled.
            cell = play.bar_choice(cells)
            if g.click(*bar_cell(cell), still=lambda t: where(g, t) == "bar" and enabled_cells(t) == cells,
                       steps=4):
                play.pressed(cell, cells)
                if cell == BAR_RIICHI:
                    tried = (None, 0)
            time.sleep(0.5)
            continue
        # The human's turn, its hand of 14 in sight with the drawn tile at its right end: the
        # tile chosen goes out (the drawn one when a tile stays unread or a click was not taken
        # twice).
        if (g.x, g.y) != REST:
            # The hand is read with the pointer on the human's own score panel, which then fades
            # away from over the hand's right end, and off the tiles, which stand raised under it.
            g.move(*REST, steps=3)
            continue
        hand = g.reader.read(s) if g.reader else []
        if len(hand) == 14:
            kinds = [k for k, _, _ in hand]
            if None in kinds and unread < 6:
                unread += 1     # a name or a line over the hand for a moment
                time.sleep(0.5)
                continue
            tried = (kinds, tried[1] + 1) if tried[0] == kinds else (kinds, 1)
            unread = blind = covered = 0
            play.turn(kinds)
            play.see_riichi(riichi_sticks(s))
            if play.declaring is not None:
                # Riichi declared: the tile chosen for it goes out, another one in turn when a
                # click was not taken twice.
                pick = play.declaring[1] if tried[1] <= 2 else (tried[1] - 3) % 14
            elif play.riichi:
                pick = 13
            else:
                pick = discard_choice(kinds) if None not in kinds and tried[1] <= 2 else 13
                if play.folding(kinds, pick) and tried[1] <= 2:
                    pick = fold_choice(kinds, play.safe())
                if play.wanted == (kinds, pick):
                    play.refused = kinds    # the right click opened no bar
                elif play.riichi_worth(kinds, pick):
                    # Ready after this discard: the bar opens at a right click for the riichi.
                    if g.click(400, 470, button=3, still=at("table"), steps=4):
                        play.wanted = (kinds, pick)
                    time.sleep(0.5)
                    continue
            play.wanted = None
            if g.click(hand[pick][1], hand[pick][2], still=at("table"), steps=4):
                play.discarding(kinds, pick)
            g.move(*REST, steps=3)
            continue
        # A hand of 13 is another seat's turn, or the human's own drawn tile still coming. When
        # no hand of 14 can be read for a while, a click off the tiles moves on a line that may
        # hide it. Only once that has not helped for long (or with no tile read at all) does the
        # tile at the right end of the hand go out unread on the human's turn; a click there on
        # another's does nothing. With no hand in sight a click moves a line or a drawn hand's
        # result on.
        if len(hand) == 13:
            play.held([k for k, _, _ in hand])
        x = hand_end(s)
        blind = blind + 1 if x else 0
        if x and (blind >= 12 or not g.reader):
            blind = 0
            covered += 1
            if g.reader and covered < 8:
                g.click(400, 250, still=at("table"), steps=4)
            elif g.click(x - 14, HAND_Y, still=at("table"), steps=4):
                covered = 0
                play.discarded_unseen()
            g.move(*REST, steps=3)
        elif x:
            time.sleep(0.2)
        else:
            g.click(400, 250, still=at("table"), steps=4)
            time.sleep(0.3)
