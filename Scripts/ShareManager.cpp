// Capture at the end of the frame, PNG in the cache directory, then the share request.
#include "Scripts/ShareManager.h"

#include "platform/services/Services.h"

void ShareManager::ClickShare() {
    TakeSSAndShare();
}

void ShareManager::TakeSSAndShare() {
    // The work waits for the end of the frame, so the picture holds everything drawn in it.
    std::weak_ptr<eng::Behaviour> self = shared_from_this();
    std::string url = storeUrl;
    eng::Engine::current().deferToEndOfFrame([self, url] {
        if (!self.lock()) return;
        auto& engine = eng::Engine::current();
        const gfx::Framebuffer& fb = engine.framebuffer();
        int w = fb.width, h = fb.height;
        if (w <= 0 || h <= 0) return;
        std::string path = svc::joinPath(svc::cacheDir(), "shared img.png");
        if (!svc::writeFramePicture(path, fb).ok()) return;
        svc::ShareRequest request;
        request.files.push_back(path);
        request.subject = "Brindel";
        request.text = "Voilà les scores incroyables de ma partie de Brindel !";
        // No address set: no invitation to follow one.
        if (!url.empty()) request.text += " Toi aussi télécharge le sur Android ici : " + url;
        (void)svc::share(request);
    });
}
