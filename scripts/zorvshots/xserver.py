"""The X server the game is drawn on: Xvfb on the first display that no server holds and that a
client can reach."""

import os
import subprocess
import sys
import time

from .process import stop


WIDTH, HEIGHT = 800, 600
FIRST_DISPLAY, DISPLAYS_TRIED = 99, 40


def answers(env):
    return subprocess.run(["xdotool", "getdisplaygeometry"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def lock_holder(number):
    """The process id in a display's lock file, or None."""
    try:
        with open("/tmp/.X%d-lock" % number) as f:
            return int(f.read().strip() or 0)
    except (OSError, ValueError):
        return None


def start_xvfb(base_env):
    """An X server on the first display that no server holds and that a client can talk to:
    (process, environment). A display whose server does not come up, or that turns out held by
    another server, is left for the next."""
    for number in range(FIRST_DISPLAY, FIRST_DISPLAY + DISPLAYS_TRIED):
        if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
            continue
        # -noreset: the server would reset each time its last client leaves (the readiness check,
        # every read-back and click), refusing the game's connection while it does.
        xvfb = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT),
                                 "-nolisten", "tcp", "-noreset"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(base_env, DISPLAY=":%d" % number)
        try:
            for _ in range(100):
                if xvfb.poll() is not None:
                    break
                # The client must be talking to this server, not to one that took the display first.
                if answers(env) and lock_holder(number) == xvfb.pid and xvfb.poll() is None:
                    return xvfb, env
                time.sleep(0.1)
        except BaseException:
            stop(xvfb)    # interrupted while it came up: the caller never sees this server
            raise
        stop(xvfb)
        print("screenshots: no client could talk to Xvfb on :%d, trying the next display" % number, file=sys.stderr)
    raise SystemExit("screenshots: no free X display from :%d to :%d" % (FIRST_DISPLAY, FIRST_DISPLAY + DISPLAYS_TRIED - 1))
