/*
 * Copies a rectangle of the back buffer to an X11 window through GLX: the constructor, which needs
 * the window's context to be current, stores the display only after each check has passed, and
 * Copy calls GLX only when that display is set.
 */
#include "platform/glx_sub_buffer_copy.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <epoxy/glx.h>

namespace platform {

GlxSubBufferCopy::GlxSubBufferCopy(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL requires the caller to fill in this version before it asks for the window's information.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    // Only a GLX context presents through GLX (an EGL one on the same window does not).
    if (!display || !epoxy_has_glx(display) || !glXGetCurrentContext()) return;
    if (!epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer")) return;
    display_ = display;
    drawable_ = info.info.x11.window;
#else
    (void)window;
#endif
}

bool GlxSubBufferCopy::Copy(int x, int y, int width, int height) const {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!display_ || width <= 0 || height <= 0) return false;
    glXCopySubBufferMESA(static_cast<Display*>(display_), static_cast<GLXDrawable>(drawable_), x, y, width, height);
    return true;
#else
    (void)x, (void)y, (void)width, (void)height;
    return false;
#endif
}

}  // namespace platform
