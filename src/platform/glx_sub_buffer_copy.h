#pragma once
// Presenting part of a window's back buffer (internal to the platform layer): on an X11 window
// whose OpenGL context is a GLX one with GLX_MESA_copy_sub_buffer, a rectangle of the back buffer
// can be copied to the window without a whole swap, so that a frame that changed in a small
// place costs a small copy.

struct SDL_Window;

namespace platform {

class GlxSubBufferCopy {
public:
    // Looks the window and the current context up; Available() tells whether copies can be made.
    explicit GlxSubBufferCopy(SDL_Window* window);
    bool Available() const { return display_ != nullptr; }
    // Copies the rectangle (GL window coordinates, from the bottom left) of the back buffer to
    // the window; false when it cannot.
    bool Copy(int x, int y, int width, int height) const;

private:
    void* display_ = nullptr;  // the X display, when copies are possible
    unsigned long drawable_ = 0;
};

}  // namespace platform
