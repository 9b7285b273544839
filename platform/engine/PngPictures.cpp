// PNG encoding, then the shared atomic writer: no half-written picture ever stands at the path.
#include "platform/engine/PngPictures.h"

#include "platform/base/PosixFileSystem.h"
#include "platform/render/Render.h"

namespace eng {

svc::Status PngPictures::write(const std::string& path, const uint8_t* rgb, int width, int height) {
    std::vector<uint8_t> png;
    if (!gfx::encodePng(rgb, width, height, png))
        return base::fail(base::Code::Unsupported, "no PNG encoder in this build");
    base::FileSystem* fs = svc::files();
    return base::replaceFile(fs ? *fs : base::posixFileSystem(), path,
                             std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

} // namespace eng
