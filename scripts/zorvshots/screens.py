"""Which screen the game shows, each told by the pixels of what it alone shows, and during a
match where it is (a build with the test hooks says so in its notes)."""


def title_shown(s):
    return s.share(292, 388, 508, 412, 0x24406A) > 0.4 or s.share(292, 324, 508, 348, 0x24406A) > 0.4


# The screens before a match, each by the pixels of what it alone shows.
def title_menu_open(s):
    # The title's menu once a user is logged in: its records button enabled.
    return s.share(292, 452, 508, 476, 0x24406A) > 0.4


def login_shown(s):
    return s.share(262, 250, 292, 340, 0x182030, 12) > 0.8


def records_shown(s):
    # The close button, and the title dimmed under the veil along the bottom.
    return s.share(652, 554, 774, 574, 0x24406A) > 0.4 and s.share(0, 584, 440, 600, 0x12172C, 12) + \
        s.share(0, 584, 440, 600, 0x17122C, 12) > 0.8


def system_menu_shown(s):
    # The tabs' black band and the OK button.
    return s.share(0, 0, 800, 18, 0x000000, 8) > 0.95 and s.share(504, 552, 626, 576, 0x24406A) > 0.4


def gallery_shown(s):
    return s.share(170, 26, 630, 54, 0x2E7050, 24) > 0.6


def select_shown(s):
    # The character select's heading, shown through the seat draw too.
    return s.share(210, 6, 590, 36, 0x008800, 24) > 0.6


def seat_draw_shown(s):
    # The four drawn winds beside the seats, East red and the others dark.
    return select_shown(s) and all(s.share(590, 126 + 104 * k, 628, 164 + 104 * k, 0xB02020, 24) +
                                   s.share(590, 126 + 104 * k, 628, 164 + 104 * k, 0x203060, 24) > 0.3
                                   for k in range(4))


WIN_CELL = 0x2C3A58


def cell_lit(s, i, least):
    """Whether more than least of the action bar's cell i shows its enabled colour, plain or under
    the pointer."""
    return any(s.share(80 * i + 4, 566, 80 * i + 76, 594, c) > least for c in (0x2A4A7A, 0x5A8AD0))


def bar_open(s):
    # The quit cell of the action bar, always enabled.
    return cell_lit(s, 0, 0.4)


def cell_enabled(s, i):
    return cell_lit(s, i, 0.3)


def enabled_cells(s):
    """The set of the action bar's cells drawn enabled, plain or under the pointer."""
    return {i for i in range(10) if cell_enabled(s, i)}


def win_shown(s):
    return s.share(64, 90, 288, 118, WIN_CELL, 40) > 0.4


def backdrop_shown(s):
    # The result background, plain or under a lighter square of its scrolling tiles, along the
    # left of the bottom edge, where no line's bubble reaches: the standings as they come, stay
    # and go.
    return s.share(0, 586, 440, 600, 0x141C30, 24) + s.share(0, 586, 440, 600, 0x323948, 24) > 0.9


def placings_shown(s):
    # The standings' four placing badges, one under another.
    return all(s.share(370, 84 + 104 * k, 426, 136 + 104 * k, 0x7F6931, 40) > 0.3 for k in range(4))


def showcase_shown(s):
    # The showcase's own background, plain or under a lighter square of the scrolling tiles, along
    # at least two of its left, right and bottom edges, where little else is drawn.
    def plain(left, top, right, bottom):
        return sum(s.share(left, top, right, bottom, c, 24) for c in (0x3A1C38, 0x533851, 0x502450)) > 0.8
    return plain(0, 140, 36, 460) + plain(764, 60, 800, 440) + plain(0, 586, 800, 600) >= 2


# Where the riichi sticks of the seats to the right, across and to the left lie on the lit table
# while the action bar is closed: the stick's red dot, and the axis the stick runs along.
STICKS = ((527, 253, 0, 18), (400, 169, 18, 0), (272, 253, 0, 18))


def riichi_sticks(s):
    """For each other seat, whether its riichi stick lies on the table: the red dot between two
    lengths of the stick's grey."""
    return [s.share(x - 1, y - 1, x + 2, y + 2, 0xA40D0D, 40, 1) > 0.6 and
            all(s.share(x + k * dx - 1, y + k * dy - 1, x + k * dx + 2, y + k * dy + 2, 0xC9C9C9, 30, 1) > 0.6
                for k in (-1, 1))
            for x, y, dx, dy in STICKS]


def guidance_shown(s):
    # The guidance's panel over the table.
    return s.share(70, 100, 730, 550, 0x182440, 12, 9) > 0.7


def table_shown(s):
    # The table's felt, lit or dimmed under a result, over much of the screen: not a picture
    # fading between the table and another screen.
    return s.share(0, 0, 800, 600, 0x1E6432, 20, 9) + s.share(0, 0, 800, 600, 0x11371C, 20, 9) > 0.3


def title_backdrop(s):
    # The title's plain background, from its intro on.
    return s.share(0, 586, 800, 600, 0x282850, 24) > 0.9


def where(g, s):
    """What the screen shows during a match: "title" (the match is over), "standings",
    "showcase", "backdrop" (the result background while the standings come or go; builds
    without notes only), "guidance", "win", "bar", "black", "table" or "other" (a picture
    between two of them). A build with the test hooks says
    where it is in its notes; others are told by the pixels."""
    note = g.note()
    if note is not None:
        screen, own = note
        if screen == 2:
            return "title"
        if screen == 5 and own in (22, 23):
            return "standings"
        if screen == 5 and own == 24:
            return "showcase"
        if screen == 5 and 16 <= own <= 21:
            # A win's lines come before its result, and a click moves them on as on the table.
            return "win" if win_shown(s) else "table"
        if screen == 5 and own == 9:
            # Noted as it opens, while it slides in unseen: a look for the bar is one it is in.
            return "bar" if bar_open(s) else "other"
    if title_backdrop(s) or title_shown(s):
        return "title"
    if guidance_shown(s):
        return "guidance"
    if placings_shown(s):
        return "standings"
    if backdrop_shown(s):
        return "backdrop"
    if showcase_shown(s):
        return "showcase"
    if win_shown(s):
        return "win"
    if bar_open(s):
        return "bar"
    if s.share(0, 0, 800, 600, 0x000000, 30, 9) > 0.7:
        return "black"
    if table_shown(s):
        return "table"
    return "other"
