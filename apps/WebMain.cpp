// The phone build's entry point: the web back end runs the game for as long as the page is open.
#include "platform/web/WebBackend.h"

int main() {
    // main returns at once; the runtime stays, driven by the browser's events and animation frames.
    static web::Backend backend;
    backend.start();
    return 0;
}
