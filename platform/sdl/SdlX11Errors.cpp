/*
 * Puts an Xlib error handler in front of the existing one: a BadWindow from X_SendEvent is
 * reported and dropped, anything else is passed on.
 */
#include "platform/sdl/SdlX11Errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdio>

namespace sdl {
namespace {
XErrorHandler previous = nullptr;

int onXError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        std::fprintf(stderr, "x11: a wake-up sent to a window already gone, ignored\n");
        return 0;
    }
    return previous ? previous(display, error) : 0;
}
} // namespace

void ignoreWakeupsToGoneWindows() {
    const XErrorHandler old = XSetErrorHandler(onXError);
    // A repeated call gets onXError itself back; storing that would make the handler call itself
    // without end.
    if (old != onXError) previous = old;
}
} // namespace sdl
