// Names are typed through a real <input> raised over the focused text field, so phones open their own
// keyboard (with accents, prediction and composition). The input's whole value is copied into the field
// on every change, composition included, so a tap on "+" reads what is on screen. Enter ends editing
// with Return held for one frame; leaving the input (blur) ends it without Return.
// Limits: the caret and selection live in the <input>, not in the field.
#include <emscripten.h>

#include <cmath>
#include <string>

#include "platform/render/EmbeddedFonts.h"
#include "platform/web/WebBackend.h"

namespace {
std::string g_filtered;
}

extern "C" {
// The value after the field's own rules (limit, no control characters), for the input to show.
EMSCRIPTEN_KEEPALIVE const char* brindel_web_text_changed(const char* value) {
    g_filtered = web::Backend::current().textChanged(value);
    return g_filtered.c_str();
}
EMSCRIPTEN_KEEPALIVE void brindel_web_text_return(const char* value) {
    web::Backend::current().textReturn(value);
}
EMSCRIPTEN_KEEPALIVE void brindel_web_text_blurred() {
    web::Backend::current().textBlurred();
}
}

namespace web {
namespace {

// No input shows before a tap: the input, and the copy and parse of the font it shows names in (about
// a millisecond together), are made once the first frame is on screen, or at the first tap if sooner.
// clang-format off
EM_JS(void, jsInstallTextInput, (const unsigned char* font, int fontSize), {
    function make() {
        if (Module.brindelText) return Module.brindelText;
        /* The canvas's own font, so the raised input looks like the field under it. */
        if (typeof FontFace !== "undefined" && document.fonts) {
            var face = new FontFace("BrindelText", HEAPU8.slice(font, font + fontSize));
            face.load().then(function(f) { document.fonts.add(f); }, function() {});
        }
        var form = document.createElement("form");
        form.id = "nameForm";
        form.setAttribute("autocomplete", "off");
        form.style.cssText = "position:fixed;left:0;top:0;margin:0;padding:0;display:none;z-index:2";
        var input = document.createElement("input");
        input.id = "nameInput";
        input.type = "text";
        input.setAttribute("enterkeyhint", "done");
        input.setAttribute("autocomplete", "off");
        input.setAttribute("autocapitalize", "words");
        input.setAttribute("autocorrect", "off");
        input.setAttribute("spellcheck", "false");
        input.style.cssText = "position:absolute;left:0;top:0;box-sizing:border-box;margin:0;border:0;outline:none;" +
            "font-family:BrindelText,system-ui,sans-serif;-webkit-appearance:none;appearance:none;" +
            "-webkit-tap-highlight-color:transparent;caret-color:auto";
        form.appendChild(input);
        document.body.appendChild(form);

        var state = {composing: false, hiding: false};
        Module.brindelText = {form: form, input: input, state: state};

        function push(allowRewrite) {
            var value = input.value;
            var n = lengthBytesUTF8(value) + 1;
            var p = _malloc(n);
            stringToUTF8(value, p, n);
            var kept = UTF8ToString(_brindel_web_text_changed(p));
            _free(p);
            /* Rewriting the value mid-composition would break the keyboard's word. */
            if (allowRewrite && kept !== value) input.value = kept;
        }
        function submit() {
            var value = input.value;
            var n = lengthBytesUTF8(value) + 1;
            var p = _malloc(n);
            stringToUTF8(value, p, n);
            _brindel_web_text_return(p);
            _free(p);
        }
        input.addEventListener("compositionstart", function() { state.composing = true; });
        input.addEventListener("compositionend", function() {
            state.composing = false;
            push(true);
        });
        input.addEventListener("input", function(e) { push(!state.composing && !e.isComposing); });
        input.addEventListener("keydown", function(e) {
            if (e.isComposing || e.keyCode === 229) return;
            if (e.key === "Enter" || e.keyCode === 13) {
                e.preventDefault();
                submit();
            }
        });
        /* Keyboards that commit Enter without a key event still submit the form. */
        form.addEventListener("submit", function(e) {
            e.preventDefault();
            submit();
        });
        input.addEventListener("blur", function() {
            if (!state.hiding) _brindel_web_text_blurred();
        });
        return Module.brindelText;
    }
    Module.brindelMakeText = make;
    if (document.hidden) setTimeout(make, 0);
    else requestAnimationFrame(function() { setTimeout(make, 0); });
});
// clang-format on

// clang-format off
EM_JS(void, jsPlaceInput,
      (double x, double y, double w, double h, double fontPx, double radius, double padding, int r, int g, int b,
       int ir, int ig, int ib, const char* text, const char* placeholder, int focusNow),
      {
    var t = Module.brindelMakeText();
    var canvasBox = Module.brindelCanvas.getBoundingClientRect();
    var form = t.form;
    var input = t.input;
    form.style.left = (canvasBox.left + x) + "px";
    form.style.top = (canvasBox.top + y) + "px";
    input.style.width = w + "px";
    input.style.height = h + "px";
    input.style.fontSize = fontPx + "px";
    input.style.borderRadius = radius + "px";
    input.style.padding = "0 " + padding + "px";
    input.style.background = "rgb(" + r + "," + g + "," + b + ")";
    input.style.color = "rgb(" + ir + "," + ig + "," + ib + ")";
    form.style.display = "block";
    if (focusNow) {
        input.placeholder = UTF8ToString(placeholder);
        input.setAttribute("aria-label", input.placeholder);
        input.value = UTF8ToString(text);
        input.focus({preventScroll: true});
        var end = input.value.length;
        try {
            input.setSelectionRange(end, end);
        } catch (e) {
        }
    }
});
// clang-format on

// clang-format off
EM_JS(void, jsSetInputValue, (const char* text), {
    Module.brindelText.input.value = UTF8ToString(text);
});
// clang-format on

// clang-format off
EM_JS(void, jsHideInput, (), {
    var t = Module.brindelText;
    t.state.hiding = true;
    t.input.blur();
    t.state.hiding = false;
    t.form.style.display = "none";
});
// clang-format on

int channel(float c) {
    return int(std::lround(std::fmin(1.f, std::fmax(0.f, c)) * 255));
}

} // namespace

void Backend::installTextInput() {
    jsInstallTextInput(brindel::assets::textFont, int(brindel::assets::textFontSize));
}

void Backend::syncTextInput() {
    auto field = engine_.focusedField();
    eng::Scene* scene = engine_.scene();
    bool editing = scene && field && field->focused() && field->isShown();
    if (!editing) {
        if (inputShown_) {
            inputShown_ = false;
            jsHideInput();
        }
        return;
    }
    // Design units -> framebuffer pixels -> CSS pixels. The input sits inside the field's outline.
    const float s = scene->canvas().scale();
    const ui::TextLook& look = field->look();
    const float inset = look.padding / 3;
    ui::Rect r = field->rect();
    gfx::IRect px{int(std::lround((r.x + inset) * s)), int(std::lround((r.y + inset) * s)),
                  int(std::lround((r.w - 2 * inset) * s)), int(std::lround((r.h - 2 * inset) * s))};
    bool fresh = !inputShown_;
    // The game changed the text under a focused input (Return added the name and kept the field): the
    // input follows, and keeps its focus so the phone's keyboard stays up.
    if (!fresh && field->text() != inputValue_) {
        inputValue_ = field->text();
        jsSetInputValue(inputValue_.c_str());
    }
    if (!fresh && px.x == inputRect_.x && px.y == inputRect_.y && px.w == inputRect_.w &&
        px.h == inputRect_.h)
        return;
    if (fresh) inputValue_ = field->text();
    inputShown_ = true;
    inputRect_ = px;
    const double kx = pixelsPerCssX(), ky = pixelsPerCssY();
    // The engine's text size is the font's full height; 16 CSS px or more keeps iOS from zooming in.
    double fontPx = std::fmax(16.0, look.size * s / ky * 0.82);
    double radius = std::fmax(0.f, field->radius() - inset) * s / kx;
    double padding = std::fmax(0.f, look.padding - inset) * s / kx;
    const ui::Color& bg = field->color();
    jsPlaceInput(px.x / kx, px.y / ky, px.w / kx, px.h / ky, fontPx, radius, padding, channel(bg.r),
                 channel(bg.g), channel(bg.b), channel(look.color.r), channel(look.color.g),
                 channel(look.color.b), field->text().c_str(), field->placeholder().c_str(), fresh ? 1 : 0);
}

std::string Backend::textChanged(const std::string& value) {
    auto field = engine_.focusedField();
    // A late event from an input that is already closing must not refill the field.
    if (!field || !field->focused()) return value;
    field->setText("");
    field->insert(value);
    requestFrame();
    inputValue_ = field->text();
    return inputValue_;
}

void Backend::textReturn(const std::string& value) {
    auto field = engine_.focusedField();
    if (!field || !field->focused()) return;
    textChanged(value);
    // Return is held through the frame in which editing ends: that is how the game tells Enter apart.
    engine_.keyReturn(true);
    runFrame();
    engine_.keyReturn(false);
    requestFrame();
}

void Backend::textBlurred() {
    auto field = engine_.focusedField();
    if (!field || !field->focused()) return;
    engine_.endEditing();
    runFrame();
}

} // namespace web
