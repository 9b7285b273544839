// The engine frame: the one call a back end makes per frame, after pumping its events.
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/services/Services.h"

namespace eng {
namespace {
// Runs one scene at a time, frame by frame, and turns queued input into taps, typing, scrolling
// and focus moves. The input calls only add to pending_; frame() delivers them in order, updates
// the objects, carries out a requested load, redraws and then runs deferred steps. frameAt() works
// out the time step for it, while wantsFrames() and nextWakeIn() tell the back end how soon to
// call again. Pressed, dragged and focused elements are held weakly, so they are locked and tested
// before use.
Engine* g_current = nullptr;
} // namespace

// With duplicate names the first in the scene's order is returned; with no match, null.
std::shared_ptr<Behaviour> Scene::find(const std::string& objectName) const {
    for (auto& o : objects_)
        if (o->objectName() == objectName) return o;
    return nullptr;
}

Engine::Engine() {
    g_current = this;
}
Engine::~Engine() {
    // Objects may outlive the scene through shared pointers held elsewhere; the flag tells their
    // holders that the scene is gone.
    if (scene_)
        for (auto& o : scene_->objects_)
            o->destroyed_ = true;
    // Only if still current: an older engine that ends after a newer one was made must not clear
    // the newer one's pointer.
    if (g_current == this) g_current = nullptr;
}

Engine& Engine::current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

// Registering a name again replaces its builder; a scene already built from the old one stays
// until the next load.
void Engine::registerScreen(const std::string& name, SceneBuilder builder) {
    for (auto& s : screens_)
        if (s.first == name) {
            s.second = std::move(builder);
            return;
        }
    screens_.emplace_back(name, std::move(builder));
}

bool Engine::hasScreen(const std::string& name) const {
    for (auto& s : screens_)
        if (s.first == name) return true;
    return false;
}

const std::string& Engine::screenName() const {
    // The result is a reference, so the empty name needs storage that outlasts the call.
    static const std::string none;
    return scene_ ? scene_->name() : none;
}

void Engine::loadScreen(const std::string& name) {
    if (!hasScreen(name)) {
        svc::log("unknown screen: " + name);
        return;
    }
    // With no scene yet, the load happens at once. Later ones wait for step 3 of frame(), because
    // the caller may be an object or button of the scene that would be destroyed.
    if (!scene_) {
        doLoad(name);
        return;
    }
    // The first request of a frame wins: one tap, one screen.
    if (pendingLoad_.empty()) pendingLoad_ = name;
}

std::shared_ptr<Behaviour> Engine::find(const std::string& objectName) const {
    return scene_ ? scene_->find(objectName) : nullptr;
}

void Engine::deferToEndOfFrame(std::function<void()> step) {
    deferred_.push_back(std::move(step));
}

void Engine::pointerDown(float px, float py) {
    pending_.push_back({Pending::Down, px, py, {}, true});
}
void Engine::pointerUp(float px, float py) {
    pending_.push_back({Pending::Up, px, py, {}, false});
}
void Engine::pointerMove(float px, float py) {
    pending_.push_back({Pending::Move, px, py, {}, false});
}
void Engine::wheel(float px, float py, float dy) {
    Pending p{Pending::Wheel, px, py, {}, false};
    p.dy = dy;
    pending_.push_back(p);
}
void Engine::typeText(std::string_view utf8) {
    pending_.push_back({Pending::Text, 0, 0, std::string(utf8), false});
}
void Engine::keyBackspace() {
    pending_.push_back({Pending::Backspace, 0, 0, {}, false});
}
void Engine::keyReturn(bool down) {
    pending_.push_back({Pending::Return, 0, 0, {}, down});
}
void Engine::endEditing() {
    pending_.push_back({Pending::EndEdit, 0, 0, {}, false});
}
// The `down` field of the event carries the direction here, and deliver() passes it to moveRing().
void Engine::keyTab(bool backwards) {
    pending_.push_back({Pending::Tab, 0, 0, {}, backwards});
}
void Engine::keySpace() {
    pending_.push_back({Pending::Space, 0, 0, {}, false});
}
void Engine::keyEscape() {
    pending_.push_back({Pending::Escape, 0, 0, {}, false});
}

void Engine::focusField(const std::shared_ptr<ui::TextField>& field) {
    if (!field || !field->isShown()) return;
    // Another field's editing ends first; focusing the same field again does not interrupt it.
    if (auto f = focused_.lock(); f && f != field) stopEditing();
    focused_ = field;
    field->setFocused(true);
}

void Engine::stopEditing() {
    if (auto f = focused_.lock()) {
        // Cleared before endEdit(), so anything that call sets off already finds no field focused.
        focused_.reset();
        f->endEdit();
    }
}

// The ring goes round the shown controls a press at their centre reaches: nothing under an open panel.
void Engine::moveRing(bool backwards) {
    if (!scene_) return;
    ui::Canvas& canvas = scene_->canvas_;
    std::vector<ui::Element*> controls;
    {
        ui::Canvas::WalkGuard g(canvas);
        ui::walk(canvas.root(), [&](ui::Element& e) {
            if (!e.active()) return ui::Visit::SkipChildren;
            auto* b = dynamic_cast<ui::Button*>(&e);
            if ((b && b->interactable()) || dynamic_cast<ui::TextField*>(&e)) controls.push_back(&e);
            return ui::Visit::Continue;
        });
    }
    // What a scrolling container hides is still on the way: the ring scrolls it into view.
    std::erase_if(controls, [&](ui::Element* e) {
        ui::Canvas::Reach r = canvas.reach(*e);
        return !r.clear() && !r.scrolledAway;
    });
    if (controls.empty()) return;
    ui::Element* now = canvas.focusRing();
    // With no ring, the field being edited is the starting point, so Tab goes on from a field
    // chosen by pointer.
    if (!now)
        if (auto f = focused_.lock()) now = f.get();
    auto at = std::find(controls.begin(), controls.end(), now);
    long n = long(controls.size()), i = at - controls.begin();
    // Wraps both ways: with 3 controls, forwards from 2 gives 0, and backwards from 0 gives (0 +
    // 2) % 3 = 2. If the starting control is not in the list, it begins at the first, or at the
    // last when going backwards.
    long next = at == controls.end() ? (backwards ? n - 1 : 0) : (i + (backwards ? n - 1 : 1)) % n;
    ui::Element* target = controls[size_t(next)];
    if (auto f = focused_.lock(); f && f.get() != target) stopEditing();
    canvas.scrollIntoView(*target);
    canvas.setFocusRing(target);
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(target->shared_from_this())) focusField(field);
}

void Engine::pressRinged() {
    if (!scene_) return;
    ui::Element* e = scene_->canvas_.focusRing();
    // Things may have changed since the ring was set: a control now hidden or covered takes no key
    // press.
    if (!e || !e->isShown() || !scene_->canvas_.reach(*e).clear()) return;
    // Holds the element through click(), whose handler may remove it from the canvas.
    auto self = e->shared_from_this();
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(self))
        focusField(field);
    else if (auto button = std::dynamic_pointer_cast<ui::Button>(self))
        button->click();
}

// The topmost shown element with an escape action, drawn last, is the panel in front.
bool Engine::escape() {
    if (!scene_) return false;
    std::function<void()> action;
    {
        ui::Canvas::WalkGuard g(scene_->canvas_);
        ui::walk(scene_->canvas_.root(), [&](ui::Element& e) {
            if (!e.active()) return ui::Visit::SkipChildren;
            // Later elements overwrite earlier ones, so the last one walked wins. The copy runs
            // after the walk, when it may change the tree or even remove its own element.
            if (e.escapeAction()) action = e.escapeAction();
            return ui::Visit::Continue;
        });
    }
    if (!action) return false;
    action();
    return true;
}

void Engine::setPaused(bool paused) {
    // Remembered for frame(), which gives the first frame after a pause a step of 0, so the time
    // away does not move the game.
    if (paused_ && !paused) resumed_ = true;
    const bool changed = paused_ != paused;
    paused_ = paused;
    if (!changed || !scene_) return;
    // A copy, because a pause handler may add or remove objects; it also keeps them alive through
    // the loop. Those marked destroyed meanwhile are skipped.
    auto objects = scene_->objects_;
    Scene* running = scene_.get();
    for (auto& o : objects) {
        if (o->destroyed_ || scene_.get() != running) continue;
        o->OnApplicationPause(paused);
    }
}

void Engine::setPixelSize(int w, int h, float pixelsPerCss) {
    if (scene_ && w == pw_ && h == ph_ && pixelsPerCss == ppc_) return;
    // Stored even without a scene: doLoad() gives these sizes to the next canvas.
    pw_ = w;
    ph_ = h;
    ppc_ = pixelsPerCss;
    if (!scene_) return;
    scene_->canvas_.setPixelSize(w, h, pixelsPerCss);
    if (scene_->layout) scene_->layout(*scene_);
}

bool Engine::wantsFrames() const {
    // Queued input, loads or deferred steps each need another frame, even if nothing on screen has
    // changed.
    if (busyFor_ > 0 || !pending_.empty() || !pendingLoad_.empty() || !deferred_.empty()) return true;
    if (scene_ && scene_->canvas_.dirty()) return true;
    if (scene_)
        for (auto* a : const_cast<Scene&>(*scene_).canvas_.animators())
            if (!a->settled()) return true;
    return false;
}

void Engine::requestFrames(float seconds) {
    // Requests do not add up: asking for 1 s while 3 s remain leaves 3 s.
    if (seconds > busyFor_) busyFor_ = seconds;
}

void Engine::wakeIn(float seconds) {
    if (!(seconds >= 0)) seconds = 0; // also NaN
    // The soonest wake wins; infinity stands for none asked.
    if (seconds < wakeIn_) wakeIn_ = seconds;
}

float Engine::nextWakeIn() const {
    return wantsFrames() ? 0.f : std::max(wakeIn_, 0.f);
}

ui::Element* Engine::hitAt(float px, float py) {
    if (!scene_) return nullptr;
    // Pointer positions come in device pixels and the canvas has its own units: at scale 2, a
    // press at 300 lies at 150.
    float s = scene_->canvas_.scale();
    return scene_->canvas_.hit(px / s, py / s);
}

void Engine::deliver(const Pending& p) {
    svc::InputState& in = svc::mutableInput();
    switch (p.kind) {
    case Pending::Down: {
        in.pointerHeld = true;
        ui::Element* target = ui::controlOf(hitAt(p.x, p.y));
        // A press away from the focused field ends its editing (without Return).
        if (auto f = focused_.lock(); f && target != f.get()) stopEditing();
        if (scene_) scene_->canvas_.setFocusRing(nullptr); // the ring is for the keyboard only
        if (target)
            pressed_ = target->shared_from_this();
        else
            pressed_.reset();
        dragging_ = false;
        dragged_.reset();
        if (scene_) {
            const float s = scene_->canvas_.scale();
            if (ui::Element* sc = scene_->canvas_.scrollerAt(p.x / s, p.y / s))
                dragged_ = sc->shared_from_this();
        }
        // dragY_ keeps where the press began, to tell a drag from a tap; lastY_ follows the
        // pointer, to tell how far to scroll.
        dragY_ = lastY_ = p.y;
        break;
    }
    case Pending::Up: {
        in.pointerHeld = false;
        dragged_.reset();
        if (dragging_) { // the press scrolled: it taps nothing
            dragging_ = false;
            pressed_.reset();
            break;
        }
        auto pressed = pressed_.lock();
        pressed_.reset();
        // The control may have gone or been hidden between press and release.
        if (!pressed || !pressed->isShown()) break;
        ui::Element* target = ui::controlOf(hitAt(p.x, p.y));
        if (target != pressed.get()) break; // slid off: no tap
        if (auto field = std::dynamic_pointer_cast<ui::TextField>(pressed)) {
            focused_ = field;
            field->setFocused(true);
        } else if (auto button = std::dynamic_pointer_cast<ui::Button>(pressed)) {
            button->click();
        }
        break;
    }
    case Pending::Move: {
        auto sc = dragged_.lock();
        if (!sc || !in.pointerHeld || !scene_) break;
        // A finger trembles: only a move past 10 CSS px is a drag.
        if (!dragging_ && std::abs(p.y - dragY_) > 10 * ppc_) {
            dragging_ = true;
            pressed_.reset();
        }
        if (dragging_) sc->scrollBy((lastY_ - p.y) / scene_->canvas_.scale());
        lastY_ = p.y;
        break;
    }
    case Pending::Wheel:
        if (scene_) {
            const float s = scene_->canvas_.scale();
            if (ui::Element* sc = scene_->canvas_.scrollerAt(p.x / s, p.y / s)) sc->scrollBy(p.dy / s);
        }
        break;
    case Pending::Text:
        if (auto f = focused_.lock(); f && f->isShown()) f->insert(p.text);
        break;
    case Pending::Backspace:
        if (auto f = focused_.lock(); f && f->isShown()) f->backspace();
        break;
    case Pending::EndEdit:
        stopEditing();
        break;
    case Pending::Return:
        in.returnHeld = p.down;
        if (!p.down) break;
        // Return does one thing: it ends an edit, or, with no field focused, presses the ringed
        // control.
        if (focused_.lock())
            stopEditing();
        else
            pressRinged();
        break;
    case Pending::Tab:
        moveRing(p.down);
        break;
    case Pending::Space: // while a field is being edited, the space is typed text
        if (!focused_.lock()) pressRinged();
        break;
    case Pending::Escape:
        // A panel's escape action comes first; editing ends only when no shown element has one.
        if (!escape()) stopEditing();
        break;
    }
}

void Engine::frameAt(double now) {
    // A negative lastFrameAt_ means no frame has run yet, so the first step is 0; so is the step
    // when the clock goes backwards.
    double step = lastFrameAt_ >= 0 ? now - lastFrameAt_ : 0;
    if (step < 0) step = 0;
    // Asleep until a wake the game asked for is its time passing (a countdown); asleep for nothing is not.
    if (idleAfterLastFrame_)
        step = std::min(step, std::isfinite(wakeIn_) ? double(wakeIn_) + kLongestStep : kWakeStep);
    else if (step > kLongestStep)
        step = kLongestStep;
    lastFrameAt_ = now;
    frame(float(step));
    // Asked after the frame, so work the frame left behind counts as awake time for the next step.
    idleAfterLastFrame_ = !wantsFrames();
}

void Engine::frame(float dt) {
    if (paused_ || resumed_) dt = 0;
    resumed_ = false;
    dt_ = dt;
    ++frames_;
    if (busyFor_ > 0) busyFor_ -= dt;
    // A wake that is due is this frame; the steps below ask again for the next one.
    if (std::isfinite(wakeIn_))
        wakeIn_ = wakeIn_ - dt > 0 ? wakeIn_ - dt : std::numeric_limits<float>::infinity();

    // 1. input: a press (or Return) stays held for the whole frame it came in; its release waits.
    std::vector<Pending> events;
    events.swap(pending_);
    size_t i = 0;
    bool pressedNow = false, returnNow = false;
    for (; i < events.size(); ++i) {
        const Pending& e = events[i];
        // Otherwise a quick tap would begin and end within one frame, and Update() would not see
        // pointerHeld or returnHeld set.
        if ((e.kind == Pending::Up && pressedNow) || (e.kind == Pending::Return && !e.down && returnNow))
            break;
        if (e.kind == Pending::Down) pressedNow = true;
        if (e.kind == Pending::Return && e.down) returnNow = true;
        deliver(e);
    }
    // What is left goes before anything queued during delivery, which keeps the order. Down, Up,
    // Down, Up takes three frames: Down; Up and Down; Up.
    pending_.insert(pending_.begin(), events.begin() + long(i), events.end());

    // 2. per-frame steps, in creation order; animators move.
    if (scene_) {
        // Update() may add or remove objects, so a copy is walked; objects added now get their
        // first Update() in a later frame.
        auto objects = scene_->objects_;
        Scene* running = scene_.get();
        for (auto& o : objects) {
            if (o->destroyed_ || scene_.get() != running) continue;
            o->Update();
        }
        for (auto* a : scene_->canvas_.animators())
            a->tick(dt);
    }

    // 3. a load requested during this frame.
    while (!pendingLoad_.empty()) {
        std::string name;
        name.swap(pendingLoad_);
        doLoad(name);
    }

    // 4. redraw what changed.
    lastRedraw_ = {};
    if (drawing_ && scene_) {
        lastRedraw_ = scene_->canvas_.draw(fb_);
        if (!lastRedraw_.empty()) ++framesDrawn_;
    }

    // 5. deferred steps see the finished picture.
    std::vector<std::function<void()>> steps;
    // Swapped out first, so a step that defers another one leaves it for the next frame instead of
    // growing the list being walked.
    steps.swap(deferred_);
    for (auto& s : steps)
        s();
}

void Engine::doLoad(const std::string& name) {
    // A copy, so a registerScreen() made while it runs cannot replace or move the function being
    // called. An unknown name would leave it empty and make the call throw; loadScreen() checks
    // the name beforehand.
    SceneBuilder builder;
    for (auto& s : screens_)
        if (s.first == name) builder = s.second;
    if (scene_) {
        // Marked before the scene goes, so that code still holding one of these objects can tell
        // it is dead.
        for (auto& o : scene_->objects_)
            o->destroyed_ = true;
        scene_.reset();
    }
    pressed_.reset();
    dragged_.reset();
    dragging_ = false;
    focused_.reset();
    auto scene = std::make_unique<Scene>(name);
    scene->canvas_.setPixelSize(pw_, ph_, ppc_);
    // Made the engine's scene before the builder runs, so find() and screenName() already answer
    // for the new screen.
    scene_ = std::move(scene);
    builder(*scene_);
    if (scene_->layout) scene_->layout(*scene_);
    scene_->canvas_.markAllDirty();
    (void)svc::keepScreenAwake(scene_->keepAwake());
    if (observer_) observer_->screenLoaded(name);
    // Objects made during Awake() or Start() are not in this copy and get neither call here.
    auto objects = scene_->objects_;
    Scene* loaded = scene_.get();
    // Every Awake() comes before the first Start(), so Start() can rely on what the other objects
    // set up in Awake().
    for (auto& o : objects)
        if (scene_.get() == loaded) o->Awake();
    for (auto& o : objects)
        if (scene_.get() == loaded) o->Start();
}

} // namespace eng
