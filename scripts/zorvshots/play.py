"""The scripted human's play. The showcase needs the human placed first to third, which a human
who gives back every drawn tile seldom is. So the walk reads the hand off the screen and gives away
the tile whose loss leaves the hand nearest ready; what it knows of the hand from its own reads and
discards decides its riichi, its rons and the cell it clicks on the action bar. It acts only through
the mouse, as a player does."""

from .hands import counts_of, shanten, waits, without


# The action bar's cells, 80 wide along the bottom: riichi, tsumo, ron and pass.
BAR_RIICHI, BAR_TSUMO, BAR_RON, BAR_PASS = 6, 7, 8, 9


def bar_cell(i):
    return 80 * i + 40, 580


class Play:
    """What the walk knows of the human's hand from its own reads and discards: the 13 tiles
    left after its last discard, the kinds it gave away this hand, whether a ron offered since
    then was passed, and its riichi. A ron is taken only in riichi, and only when the hand cannot
    be furiten by what the walk saw; once it cannot tell, it passes until the next hand."""

    def __init__(self):
        self.new_hand()
        self.wanted = None      # (hand, pick) while the bar opened for a riichi is awaited
        self.declaring = None   # (hand, pick) once riichi was pressed, until its tile is gone
        self.refused = None     # the hand whose riichi the bar did not offer

    def new_hand(self):
        self.after, self.given, self.passed, self.riichi, self.unsure = None, set(), False, False, False
        self.last, self.before = None, None
        self.threats = {}       # another seat in riichi: the kinds given away since it was seen
        self.offered = False    # a bar the walk did not open came since its last discard

    def see_riichi(self, sticks):
        for seat, on in enumerate(sticks):
            if on and seat not in self.threats:
                self.threats[seat] = set()

    def safe(self):
        """The kinds no seat in riichi can win on: given away since each riichi and not taken (a
        riichi that lets its winning tile pass cannot win on it)."""
        return set.intersection(*self.threats.values()) if self.threats else set()

    def folding(self, kinds, pick):
        """Whether to give up the hand for safe tiles: another seat is in riichi and the best
        discard still leaves this hand short of ready."""
        left = without(kinds, pick)
        return bool(self.threats) and not self.riichi and None not in left and shanten(counts_of(left)) >= 1

    def turn(self, kinds):
        """A hand of 14 read on the walk's turn. The hand of the last discard again means that
        click was not taken, unless an offer came since (the game went on, and the kind given
        away was drawn again); a hand not grown from the last one by a draw is a new deal, or
        (few tiles apart) one the walk lost track of."""
        if kinds == self.last and not self.offered:
            # Made again, as the walk chooses the same tile for the same hand.
            (self.after, self.given, self.passed, self.riichi, self.threats), self.last = self.before, None
            return
        self.last = None
        if self.declaring is not None and kinds != self.declaring[0]:
            self.declaring = None
        self.held(kinds[:13])

    def held(self, kinds):
        """The 13 tiles held besides a drawn one, read on the walk's turn or between its turns
        (a tile it could not read may be any). Tiles the walk's last discard did not leave are a
        new deal when many, else a hand it lost track of."""
        if self.after is None:
            return
        now, left = counts_of([k for k in kinds if k is not None]), counts_of(self.after)
        new = sum(max(0, a - b) for a, b in zip(now, left))
        if new >= 4:
            self.new_hand()
            self.declaring = None
        elif new:
            self.unsure = True

    def discarded_unseen(self):
        """A tile went out that the walk did not read: its discards are no longer known, nor is
        the hand, so that no deal it takes for new later makes it sure again."""
        self.unsure, self.after = True, None

    def discarding(self, kinds, pick):
        self.last = kinds
        self.before = (self.after, set(self.given), self.passed, self.riichi,
                       {seat: set(since) for seat, since in self.threats.items()})
        self.offered = False
        gone = kinds[pick]
        if gone is None or None in kinds:
            self.unsure, self.after = True, None
        else:
            self.given.add(gone)
            self.after = without(kinds, pick)
            for since in self.threats.values():
                since.add(gone)
        # A discard outside riichi, the riichi's own included, ends the furiten of a ron passed
        # before it.
        if not self.riichi:
            self.passed = False
        self.riichi |= self.declaring is not None

    def furiten(self, hand):
        return self.unsure or self.passed or any(w in self.given for w in waits(hand))

    def may_ron(self):
        # Outside riichi a wait that another seat gave away after the walk's last discard makes
        # the hand furiten even when no ron was offered on it (no yaku with that tile, say), and
        # the walk does not see the other seats' discards. In riichi only its own discards and
        # the rons it passed count.
        return self.riichi and self.after is not None and not self.furiten(self.after)

    def bar_choice(self, cells):
        """The cell to click on an open action bar whose enabled cells are cells: a win on its own
        draw first, then the riichi the walk opened the bar for, a ron it cannot be furiten for,
        else a pass."""
        if BAR_TSUMO in cells:
            return BAR_TSUMO
        if self.asking() and BAR_RIICHI in cells:
            return BAR_RIICHI
        if BAR_RON in cells and self.may_ron():
            return BAR_RON
        return BAR_PASS

    def asking(self):
        """Whether a bar now open is one the walk opened for a riichi: awaited after its right
        click, or open again after the riichi was pressed and before its tile went, as no bar
        opens between the two (the press was not taken)."""
        return self.wanted is not None or (self.declaring is not None and not self.riichi)

    def pressed(self, cell, cells):
        """A click on that cell of a bar whose enabled cells were cells: a pass lets a ron on offer
        go (furiten) and ends the riichi the bar was opened for."""
        self.offered |= not self.asking()
        if cell == BAR_RIICHI:
            self.declaring = self.wanted or self.declaring
        elif cell == BAR_PASS:
            self.passed |= BAR_RON in cells
            if self.wanted is not None:
                self.refused = self.wanted[0]
        self.wanted = None

    def riichi_worth(self, kinds, pick):
        """Whether to declare riichi with this discard: the hand left is ready and waits on no kind
        it gave away (a riichi the walk cannot tell is furiten still wins on its own draw). A
        complete hand is left alone: the bar offers its win by itself."""
        if self.riichi or None in kinds or self.refused == kinds or shanten(counts_of(kinds)) < 0:
            return False
        left = without(kinds, pick)
        return shanten(counts_of(left)) == 0 and not any(w in self.given for w in waits(left))
