// PNG encoding, then the shared atomic writer: no half-written picture ever stands at the path.
#include "platform/engine/PngPictures.h"

#include "platform/base/PosixFileSystem.h"
#include "platform/render/Render.h"

namespace eng {

svc::Status PngPictures::writeFrame(const std::string& path, const gfx::Framebuffer& frame) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() < std::size_t(frame.width) * std::size_t(frame.height) * 4)
        return base::fail(base::Code::Failed, "no picture to write to " + path);
    std::vector<uint8_t> png;
    if (!gfx::encodePng(frame, png))
        return base::fail(base::Code::Unsupported, "no PNG encoder in this build");
    base::FileSystem* fs = svc::files();
    return base::replaceFile(fs ? *fs : base::posixFileSystem(), path,
                             std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

} // namespace eng
