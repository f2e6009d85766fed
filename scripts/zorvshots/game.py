"""The game on the stand-in tree under its own X server, and the walk's means on it: its notes,
looks, saved screens, pointer moves, clicks, keys and waits."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from .process import run, stop
from .screen import Screen
from .xserver import start_xvfb


ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("ZORV_BUILD_DIR", os.path.join(ROOT, "build"))
TOUR_SECONDS = float(os.environ.get("ZORV_SHOTS_SECONDS", "2700"))
STALL_SECONDS = 90

# The signals that end the walk, through its clean-up.
QUITTING = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


class Game:
    def __init__(self, out):
        self.out = out
        self.count = 0
        self.missed = []
        self.saved = set()
        self.folder = tempfile.mkdtemp(prefix="zorv-shots-")
        self.xvfb = self.game = None
        self.x, self.y = 400, 300
        self.deadline = time.time() + TOUR_SECONDS
        self.notes_read = 0
        self.last_note = None
        self.reader = None      # the human's hand reader, made once the stand-in tree is there
        self.looks, self.moved, self.stuck = set(), time.time(), False

    def start(self):
        run(os.path.join(BUILD, "tools/standin-assets/standin-assets"), self.folder, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(BUILD, "src/zorv"), os.path.join(self.folder, "zorv"))
        base = dict(os.environ, SDL_AUDIODRIVER="dummy", LIBGL_ALWAYS_SOFTWARE="1")
        base.pop("SDL_VIDEODRIVER", None)
        self.xvfb, self.env = start_xvfb(base)
        with open(os.path.join(self.folder, "stderr.txt"), "w") as err:
            self.game = subprocess.Popen([os.path.join(self.folder, "zorv")], cwd=self.folder, env=self.env,
                                         stdout=subprocess.DEVNULL, stderr=err)

    def note(self):
        """The last (screen, state) a build with the test hooks noted, None from other builds. The
        notes are read on from where the last look stopped."""
        try:
            with open(os.path.join(self.folder, "zorv-test-screens.log"), "rb") as f:
                f.seek(self.notes_read)
                data = f.read()
        except OSError:
            return self.last_note
        whole = data[:data.rfind(b"\n") + 1]
        self.notes_read += len(whole)
        for line in whole.decode("ascii", "replace").splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[0] == "screen" and parts[1].isdigit() and parts[2].isdigit():
                self.last_note = (int(parts[1]), int(parts[2]))
        return self.last_note

    def left(self):
        return self.deadline - time.time()

    def stalled(self, s):
        """Whether no picture new to the walk has come for STALL_SECONDS (a walk that can no
        longer move the game on, which then ends at once rather than at its bound). A picture
        seen before does not count as moving, as the pointer the walk moves back and forth, or a
        tile raised under it, changes the picture between a few looks while nothing goes on."""
        look = hash(tuple(s.at(x, y) for y in range(20, s.height, 40) for x in range(20, s.width, 40)))
        if look not in self.looks:
            self.looks.add(look)
            self.moved = time.time()
        elif time.time() - self.moved > STALL_SECONDS:
            print("screenshots: no new picture came for %d s; the walk ends" % STALL_SECONDS, file=sys.stderr)
            self.stuck = True
        return self.stuck

    def ended(self):
        with open(os.path.join(self.folder, "stderr.txt")) as f:
            sys.stderr.write(f.read()[-2000:])
        raise SystemExit("screenshots: the game ended with %s" % self.game.returncode)

    def close(self):
        # A second signal must not cut the clean-up short.
        signal.pthread_sigmask(signal.SIG_BLOCK, QUITTING)
        stop(self.game)
        stop(self.xvfb)
        shutil.rmtree(self.folder, ignore_errors=True)

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=False)

    def shot(self):
        data = subprocess.run(["xwd", "-root", "-silent"], env=self.env, capture_output=True).stdout
        return Screen(data)

    def save(self, name, screen=None):
        screen = screen or self.shot()
        for _ in range(20):     # a read-back that failed is taken again, past the walk's bound too
            if screen.width:
                break
            time.sleep(0.5)
            screen = self.shot()
        if not screen.width:
            self.miss(name)
            return
        self.count += 1
        path = os.path.join(self.out, "%02d-%s.png" % (self.count, name))
        with open(path, "wb") as f:
            f.write(screen.png())
        self.saved.add(name)
        print("screenshots: wrote", path)

    def miss(self, name):
        self.missed.append(name)
        print("screenshots: did not reach", name, file=sys.stderr)

    def move(self, x, y, steps=8):
        """Moves the pointer in steps, one every frame or so, as a hand does."""
        for i in range(1, steps + 1):
            self.xdotool("mousemove", round(self.x + (x - self.x) * i / steps), round(self.y + (y - self.y) * i / steps))
            time.sleep(0.03)
        self.x, self.y = x, y
        time.sleep(0.1)

    def click(self, x, y, button=1, still=None, steps=8):
        """Moves there and clicks; with still, a test of the screen, only when a look taken once
        the pointer is there still passes it (else no click, and False)."""
        self.move(x, y, steps)
        if still is not None:
            s = self.shot()
            if not s.width or not still(s):
                return False
        self.xdotool("mousedown", button)
        time.sleep(0.06)
        self.xdotool("mouseup", button)
        time.sleep(0.15)
        return True

    def go(self, x, y, name, here, there, button=1, seconds=15):
        """Clicks on a screen that passes here and waits for the screen that passes there,
        clicking once more when it has not come; the walk ends when it still does not."""
        for _ in range(2):
            if not self.wait(here, seconds):
                break
            self.click(x, y, button)
            if self.wait(there, seconds):
                time.sleep(0.8)     # the rest of its fade
                return
        raise SystemExit("screenshots: the %s did not come" % name)

    def type(self, text):
        self.xdotool("type", "--delay", 120, text)

    def key(self, name):
        self.xdotool("key", name)

    def wait(self, test, seconds, every=0.4):
        """The first screen that passes the test within the time, or None."""
        end = min(time.time() + seconds, self.deadline)
        while time.time() < end:
            s = self.shot()
            if s.width and test(s):
                return s
            if self.game.poll() is not None:
                self.ended()
            time.sleep(every)
        return None
