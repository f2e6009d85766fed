#pragma once
// Errors of the X server that the program survives. Xlib's own handler, and SDL's, which passes
// errors on to it, end the program at the first error; a request on a window the server has
// already destroyed, say, is no reason to lose a game.

namespace platform {

// Every X error from then on is written to stderr and the program goes on. Called before video
// starts and again after: SDL puts in a handler of its own when video starts, and when video
// ends it puts back the one it found there before it closes its display connections, so that
// errors read at that close (replies to its last requests) reach the one found. After the start
// it does nothing unless the video driver is X11.
void SurviveWindowSystemErrors();

}  // namespace platform
