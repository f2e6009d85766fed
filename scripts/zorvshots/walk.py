"""The tour of every screen: title, login, records, system menu, gallery, then matches until one
has shown every screen a match shows."""

import sys
import time

from .match import match
from .screens import (gallery_shown, login_shown, records_shown, seat_draw_shown, select_shown,
                      system_menu_shown, title_menu_open, title_shown)


def walk(g):
    # Title: past the splash and the intro (a click skips the intro).
    if not g.wait(lambda s: s.share(20, 20, 280, 300, 0x000000) < 0.5, 120):
        raise SystemExit("screenshots: no frame from the game")
    to_title_menu(g)
    g.move(400, 200)
    time.sleep(1.0)
    g.save("title")

    # Login: create a user and log in.
    g.go(400, 336, "login panel", title_shown, login_shown)
    g.click(466, 416, still=login_shown)
    time.sleep(0.5)
    g.type("Player")
    time.sleep(0.5)
    g.key("Return")
    time.sleep(1.0)
    g.move(440, 300)
    g.save("login")
    g.go(334, 416, "title after the login", login_shown, title_menu_open)

    # Records: both pages, then a right click back to the title.
    g.go(400, 464, "records", title_menu_open, records_shown)
    g.move(500, 300)
    g.save("records")
    g.move(368, 36)
    time.sleep(1.2)
    g.move(560, 300, 4)
    time.sleep(0.4)
    g.save("records-yaku")
    g.go(560, 300, "title after the records", records_shown, title_menu_open, button=3)

    # System menu: every page by its tab, then cancel.
    g.go(400, 496, "system menu", title_menu_open, system_menu_shown)
    for tab in range(5):
        g.move(88 + 144 * tab, 36)
        time.sleep(1.3)
        g.move(460, 470, 4)
        time.sleep(0.3)
        g.save("system-menu-page%d" % (tab + 1))
    # A quick match, so that the standings come soon: page 1, computer turns that do not wait
    # and the human's draw without a click; page 2, one wind round.
    g.move(88, 36)
    time.sleep(1.3)
    g.click(268, 132, still=system_menu_shown)
    g.click(212, 156, still=system_menu_shown)
    g.move(232, 36)
    time.sleep(1.3)
    g.click(220, 84, still=system_menu_shown)
    g.go(564, 564, "title after the system menu", system_menu_shown, title_menu_open)

    # Gallery: hover the first character, open its list, leave with a right click.
    g.go(400, 432, "gallery", title_menu_open, gallery_shown)
    g.move(88, 88)
    time.sleep(1.0)
    g.save("gallery")
    g.click(88, 88, still=gallery_shown)
    time.sleep(1.0)
    g.move(400, 300)
    time.sleep(0.5)
    g.save("gallery-list")
    # Right clicks away from the list's rows: the first closes the list, the second the gallery.
    g.click(700, 300, 3, still=gallery_shown)
    time.sleep(1.5)
    g.go(700, 300, "title after the gallery", gallery_shown, title_menu_open, button=3)

    # Matches until one has shown every screen of a match: the showcase comes only when the
    # human's placing earns one. A match is begun only while there is time for most of one.
    first = True
    while True:
        to_title_menu(g)
        start_match(g, first)
        match(g)
        first = False
        if all(name in g.saved for name in MATCH_SCREENS) or g.left() < MATCH_SECONDS or g.stuck:
            break
        print("screenshots: the match showed no %s; another match" %
              ", ".join(n for n in MATCH_SCREENS if n not in g.saved), file=sys.stderr)
    for name in MATCH_SCREENS:
        if name not in g.saved:
            g.miss(name)
    if g.missed:
        g.save("match-last")


# The screens only a match shows; a match lasts at most about this long at the walk's pace.
MATCH_SCREENS = ("claim-offer", "win-result", "standings", "showcase")
MATCH_SECONDS = 900


def to_title_menu(g):
    """Waits for the title's menu, skipping its intro with a click when it takes long."""
    if not g.wait(title_shown, 20):
        g.click(400, 200)
    if not g.wait(title_shown, 60):
        raise SystemExit("screenshots: the title's menu did not come")


def start_match(g, first):
    # Character select: a card shown, four picks, then the seat draw.
    g.go(400, 400, "character select", title_menu_open, select_shown)
    g.move(88, 88)
    time.sleep(1.5)
    if first:
        g.save("character-select")
    for k in range(4):
        g.click(88, 88 + 104 * k, still=select_shown)
        time.sleep(0.5)
    if not g.wait(seat_draw_shown, 20):
        raise SystemExit("screenshots: the seat draw did not come")
    time.sleep(1.0)
    if first:
        g.save("seat-draw")
    # Clicks move the draw on until the table comes.
    for _ in range(8):
        time.sleep(2.5)
        if not g.click(400, 300, still=select_shown):
            break
    time.sleep(2.0)
