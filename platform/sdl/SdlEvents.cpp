// Events: left mouse button and one finger become the engine's pointer (in drawable pixels),
// SDL text input becomes typed text, Backspace, Return, Tab (Shift+Tab), Space and Escape go through
// as keys, and hiding or minimising the window pauses the game clock.
// The wheel scrolls what lies under the mouse.
// Limits: one pointer; other buttons, extra fingers and other keys are ignored.
#include "platform/sdl/SdlBackend.h"

namespace sdl {

void EventPump::start() {
    SDL_EventState(SDL_MOUSEMOTION, mouseHeld_ ? SDL_ENABLE : SDL_IGNORE);
}

EventResult EventPump::handle(const SDL_Event& e, eng::Engine& engine) {
    EventResult r;
    switch (e.type) {
    case SDL_QUIT:
        r.quit = true;
        break;

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Touches arrive as finger events too; their mouse copies would press twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        float x = float(e.button.x) * geo_.scaleX, y = float(e.button.y) * geo_.scaleY;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            mouseHeld_ = true;
            engine.pointerDown(x, y);
        } else if (mouseHeld_) {
            mouseHeld_ = false;
            engine.pointerUp(x, y);
        }
        start();
        break;
    }
    case SDL_MOUSEMOTION:
        // Only drags matter (start() keeps hovering out of the queue).
        if (e.motion.which != SDL_TOUCH_MOUSEID && mouseHeld_)
            engine.pointerMove(float(e.motion.x) * geo_.scaleX, float(e.motion.y) * geo_.scaleY);
        break;

    case SDL_MOUSEWHEEL: {
        // One notch is about three lines of 16 px, in drawable pixels; flipped wheels report the other way.
        float notches = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f);
        engine.wheel(float(e.wheel.mouseX) * geo_.scaleX, float(e.wheel.mouseY) * geo_.scaleY,
                     -notches * 48 * geo_.scaleY);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break; // mouse copies, when that hint is on
        float x = e.tfinger.x * float(geo_.pixelW), y = e.tfinger.y * float(geo_.pixelH);
        if (e.type == SDL_FINGERDOWN) {
            if (finger_) break;
            finger_ = e.tfinger.fingerId;
            engine.pointerDown(x, y);
        } else if (finger_ && *finger_ == e.tfinger.fingerId) {
            if (e.type == SDL_FINGERUP) {
                finger_.reset();
                engine.pointerUp(x, y);
            } else {
                engine.pointerMove(x, y);
            }
        }
        break;
    }

    case SDL_TEXTINPUT:
        engine.typeText(e.text.text);
        break;
    case SDL_KEYDOWN:
        switch (e.key.keysym.sym) {
        case SDLK_BACKSPACE:
            engine.keyBackspace();
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (!e.key.repeat) engine.keyReturn(true);
            break;
        case SDLK_TAB: // held, it walks on like a browser's
            engine.keyTab((e.key.keysym.mod & KMOD_SHIFT) != 0);
            break;
        case SDLK_SPACE: // typed text while a field is edited (SDL_TEXTINPUT); a press otherwise
            if (!e.key.repeat) engine.keySpace();
            break;
        case SDLK_ESCAPE:
            if (!e.key.repeat) engine.keyEscape();
            break;
        default:
            break;
        }
        break;
    case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) engine.keyReturn(false);
        break;

    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            r.resized = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            r.exposed = true;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            r.paused = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            r.paused = false;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            r.quit = true;
            break;
        default:
            break;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        r.paused = true;
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        r.paused = false;
        break;
    case SDL_RENDER_TARGETS_RESET:
        r.exposed = true;
        break;
    case SDL_RENDER_DEVICE_RESET:
        r.textureLost = true; // the renderer came back empty: upload everything again
        break;
    default:
        break;
    }
    return r;
}

} // namespace sdl
