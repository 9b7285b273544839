// The engine: screens loaded by name, objects and their steps, taps, deferred steps, the frame clock.
#pragma once
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/DesignSize.h"
#include "platform/render/Render.h"
#include "platform/ui/Widgets.h"

namespace eng {

class Engine;
class Scene;

// A scene object: one game class instance with wake-up, start-up and per-frame steps.
class Behaviour : public std::enable_shared_from_this<Behaviour> {
  public:
    virtual ~Behaviour() = default;
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    // The application was hidden (true) or shown again (false). Runs at once, outside any frame: a
    // hidden page may be unloaded before it draws again, so this is the last moment to keep anything.
    virtual void OnApplicationPause(bool /*paused*/) {}

    const std::string& objectName() const { return name_; }
    // Detached from its screen: no more steps. Its data stays readable.
    bool destroyed() const { return destroyed_; }

  private:
    friend class Engine;
    friend class Scene;
    friend void detach(Behaviour&);
    std::string name_;
    bool destroyed_ = false;
};

// Marks an object made outside any screen as detached (it then counts as destroyed).
inline void detach(Behaviour& b) {
    b.destroyed_ = true;
}

// Class-wide current object: set at wake-up when empty or destroyed, never cleared.
template <class T> struct Instance {
    std::shared_ptr<T> ptr;
    void claim(const std::shared_ptr<T>& candidate) {
        if (!ptr || ptr->destroyed()) ptr = candidate;
    }
    T* operator->() const { return ptr.get(); }
    T& operator*() const { return *ptr; }
    explicit operator bool() const { return bool(ptr); }
    T* get() const { return ptr.get(); }
};

// What a screen's authored configuration builds: widgets on the canvas and named objects.
class Scene {
  public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    ui::Canvas& canvas() { return canvas_; }
    ui::Element& root() { return canvas_.root(); }

    template <class T> std::shared_ptr<T> add(const std::string& objectName) {
        auto obj = std::make_shared<T>();
        obj->name_ = objectName;
        objects_.push_back(obj);
        return obj;
    }
    std::shared_ptr<Behaviour> find(const std::string& objectName) const;
    const std::vector<std::shared_ptr<Behaviour>>& objects() const { return objects_; }

    // Helpers for authoring: attach a widget under a parent and return it typed.
    template <class W>
    std::shared_ptr<W> widget(ui::Element& parent, const std::string& name, const ui::Placement& p) {
        auto w = std::make_shared<W>(name);
        w->setPlacement(p);
        parent.addChild(w);
        return w;
    }

    // Whether the screen stays on while this screen is shown (asked of the keep-awake service on load).
    void setKeepAwake(bool on) { keepAwake_ = on; }
    bool keepAwake() const { return keepAwake_; }

    // Places the widgets for the canvas's current design size; runs after building and on every resize.
    std::function<void(Scene&)> layout;

  private:
    friend class Engine;
    std::string name_;
    bool keepAwake_ = false;
    ui::Canvas canvas_;
    std::vector<std::shared_ptr<Behaviour>> objects_;
};

using SceneBuilder = std::function<void(Scene&)>;

// Listener of platform effects that are not services (the headless runner records them).
struct EngineObserver {
    virtual ~EngineObserver() = default;
    virtual void screenLoaded(const std::string& /*name*/) {}
};

class Engine {
  public:
    Engine();
    ~Engine();
    static Engine& current();

    void registerScreen(const std::string& name, SceneBuilder builder);
    bool hasScreen(const std::string& name) const;
    // Requests a load; it happens at step 3 of the frame (or now when no screen is loaded yet).
    void loadScreen(const std::string& name);
    // The start of the application: `home` is where it goes back to when it cannot quit (a page).
    void setHomeScreen(const std::string& name) { home_ = name; }
    const std::string& homeScreen() const { return home_; }
    Scene* scene() { return scene_.get(); }
    const std::string& screenName() const;
    std::shared_ptr<Behaviour> find(const std::string& objectName) const;

    // Runs at the end of the current frame, after drawing.
    void deferToEndOfFrame(std::function<void()> step);

    // Input from the back end, delivered at the start of the next frame (pixel coordinates).
    void pointerDown(float px, float py);
    void pointerUp(float px, float py);
    void pointerMove(float px, float py);
    // The wheel over (px, py): dy pixels, positive to see what lies further down.
    void wheel(float px, float py, float dy);
    void typeText(std::string_view utf8);
    void keyBackspace();
    void keyReturn(bool down);
    // Keyboard navigation: Tab moves a focus ring through the controls a press could reach, in tree
    // order (backwards with Shift), and onto the text field it types into; Return or Space presses the
    // ringed control; Escape runs the escape action of the topmost shown element (closes its panel),
    // or else ends the editing of the focused field.
    void keyTab(bool backwards);
    void keySpace();
    void keyEscape();
    // Gives a shown text field the typing focus, as a tap on it does (the game keeps the name field
    // ready for the next name).
    void focusField(const std::shared_ptr<ui::TextField>& field);
    // Editing of the focused field ends without Return (the back end's input lost focus).
    void endEditing();
    // The focused text field, if any (the web back end raises a real input over it).
    std::shared_ptr<ui::TextField> focusedField() const { return focused_.lock(); }

    // One frame: input, updates, pending load, redraw, deferred steps.
    void frame(float dt);
    // The frame clock of a back end with a real clock: `nowSeconds` (any origin) becomes the step. The
    // first frame has none; after the engine went idle a step counts one display frame at most (nothing
    // ran meanwhile), or the time to the wake it asked for plus kLongestStep; a stall counts kLongestStep
    // at most; paused time counts nothing.
    void frameAt(double nowSeconds);
    static constexpr double kLongestStep = 0.25;
    static constexpr double kWakeStep = 1.0 / 60;
    float deltaTime() const { return dt_; }
    long frameCount() const { return frames_; }
    // Time while hidden does not count: the first frame after resuming has no elapsed time. A change
    // runs OnApplicationPause on every live object of the screen.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // Framebuffer size in pixels, and device pixels per CSS pixel (1 where there is no such notion).
    void setPixelSize(int w, int h, float pixelsPerCss = 1);
    gfx::Framebuffer& framebuffer() { return fb_; }
    // The rectangle redrawn by the last frame (empty: nothing changed).
    const gfx::IRect& lastRedraw() const { return lastRedraw_; }
    long framesDrawn() const { return framesDrawn_; }
    // Drawing can be switched off (logic-only runs, soak tests).
    void setDrawing(bool on) { drawing_ = on; }

    void setObserver(EngineObserver* o) { observer_ = o; }
    // Whether anything is still moving (animations, running steps asking for frames).
    bool wantsFrames() const;
    void requestFrames(float seconds);
    // One frame is wanted in `seconds` although nothing moves meanwhile (a countdown's next digit); the
    // earliest request wins. Back ends sleep until then, or until an event.
    void wakeIn(float seconds);
    // Seconds until a frame is wanted: 0 while anything moves, infinity when nothing is due.
    float nextWakeIn() const;

  private:
    struct Pending {
        enum Kind { Down, Up, Move, Wheel, Text, Backspace, Return, EndEdit, Tab, Space, Escape } kind;
        float x = 0, y = 0;
        std::string text;
        bool down = false;
        float dy = 0; // the wheel's distance
    };
    void doLoad(const std::string& name);
    void deliver(const Pending& p);
    ui::Element* hitAt(float px, float py);
    void moveRing(bool backwards);
    void pressRinged();
    bool escape();
    void stopEditing();

    std::vector<std::pair<std::string, SceneBuilder>> screens_;
    std::unique_ptr<Scene> scene_;
    std::string pendingLoad_;
    std::vector<Pending> pending_;
    std::vector<std::function<void()>> deferred_;
    std::weak_ptr<ui::Element> pressed_;
    // A press on a scrolling container: once it has moved far enough it scrolls instead of tapping.
    std::weak_ptr<ui::Element> dragged_;
    float dragY_ = 0, lastY_ = 0;
    bool dragging_ = false;
    std::weak_ptr<ui::TextField> focused_;
    gfx::Framebuffer fb_;
    int pw_ = int(base::kDesignWidth), ph_ = int(base::kDesignHeight);
    float ppc_ = 1;
    float dt_ = 0;
    long frames_ = 0;
    long framesDrawn_ = 0;
    bool paused_ = false;
    bool resumed_ = false;
    bool drawing_ = true;
    float busyFor_ = 0;
    double lastFrameAt_ = -1;
    bool idleAfterLastFrame_ = true;
    std::string home_;
    float wakeIn_ = std::numeric_limits<float>::infinity();
    gfx::IRect lastRedraw_{};
    EngineObserver* observer_ = nullptr;
};

} // namespace eng
