// Pictures encoded as PNG in this process and written in one step through the files service (or POSIX):
// the desktop and headless back ends' pictures service; the phone's browser has an encoder of its own.
#pragma once
#include "platform/services/Services.h"

namespace eng {

class PngPictures : public svc::Pictures {
  public:
    svc::Status write(const std::string& path, const uint8_t* rgb, int width, int height) override;
};

} // namespace eng
