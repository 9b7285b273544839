// Xlib's errors, for the one that SDL itself causes on its way out.
#pragma once

namespace sdl {
// SDL 2.26 may send its wake-up message to a window it has just destroyed (SDL 2.28 forgets the window
// first); Xlib's default handler then ends the program with status 1 as it quits. That error is
// ignored with one line on stderr; every other X error goes to the handler that was in place.
void ignoreWakeupsToGoneWindows();
} // namespace sdl
