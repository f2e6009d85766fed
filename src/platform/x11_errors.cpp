#include "platform/x11_errors.h"

#include <SDL.h>

#include <cstdio>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace platform {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Called by Xlib on the thread that read the error. A handler may make no request on the
// display, so it only looks the error's name up and writes it out; returning goes on.
int ReportError(Display* display, XErrorEvent* error) {
    char name[160] = "";
    XGetErrorText(display, error->error_code, name, sizeof name);
    std::fprintf(stderr, "ZORV: X error survived: %s (request %u.%u, resource 0x%lx)\n", name,
                 static_cast<unsigned>(error->request_code), static_cast<unsigned>(error->minor_code),
                 static_cast<unsigned long>(error->resourceid));
    std::fflush(stderr);
    return 0;
}
#endif

}  // namespace

void SurviveWindowSystemErrors() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr || SDL_strcasecmp(driver, "x11") != 0) return;
    }
    XSetErrorHandler(ReportError);
#endif
}

}  // namespace platform
