// Pictures encoded as PNG in this process and written in one step through the files service (or POSIX):
// the desktop and headless back ends' pictures service; the phone's browser has an encoder of its own.
#pragma once
#include "platform/services/Services.h"

namespace eng {

class PngPictures : public svc::Pictures {
  public:
    svc::Status writeFrame(const std::string& path, const gfx::Framebuffer& frame) override;
};

} // namespace eng
