// The phone build's entry point: the web back end, then the game on it, for as long as the page is open.
#include "Scripts/CustomCategories.h"
#include "platform/web/WebBackend.h"
#include "scenes/Scenes.h"
#include "scenes/Settings.h"

int main() {
    // main returns at once; the runtime stays, driven by the browser's events and animation frames.
    static web::Backend backend;
    backend.start();
    // A shared message brings friends to this very page.
    settings::setPageUrl(web::pageAddress());
    // A friend's list of « Mes catégories » comes in the address's fragment.
    custom::setOpeningLink(web::takePageFragment());
    scenes::start(backend.engine());
    backend.run();
    return 0;
}
