#pragma once
// Errors of the X server that the program survives. Xlib's own handler, and SDL's, which passes
// errors on to it, end the program at the first error; a request on a window the server has
// already destroyed, say, is no reason to lose a game.

namespace platform {

// Once the video subsystem runs on X11: every X error from then on is written to stderr and the
// program goes on. Called each time video starts, as shutting video down puts back the handler
// it found.
void SurviveWindowSystemErrors();

}  // namespace platform
