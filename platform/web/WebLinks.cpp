// Links: a new tab, opened inside the tap's gesture so pop-up blockers let it through. With noopener
// the page learns nothing back, so an address that did not open cannot be told apart.
#include <emscripten.h>

#include <string>

#include "platform/web/WebBackend.h"

namespace web {
namespace {
// clang-format off
EM_JS(void, jsOpen, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });
// clang-format on
} // namespace

svc::Status Backend::open(std::string_view url) {
    std::string u(url);
    if (u.rfind("https://", 0) != 0 && u.rfind("http://", 0) != 0)
        return base::fail(base::Code::Failed, "web: not an http or https address: " + u);
    jsOpen(u.c_str());
    return {};
}

} // namespace web
