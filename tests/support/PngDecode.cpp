// stb_image, compiled once for every test that reads a PNG.
#include "tests/support/PngDecode.h"

#include <fstream>
#include <iterator>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace testing_support {

// Turns PNG data into tightly packed RGB through stb_image, from memory or from a file read whole
// first. Both routes report failure through the error string and leave rgb empty.
DecodedPng decodePng(const uint8_t* data, size_t size) {
    DecodedPng d;
    // The final 3 forces RGB output while channels still gets the file's own count: an RGBA file
    // gives channels 4, yet a 2 by 2 image fills 12 bytes.
    stbi_uc* px = stbi_load_from_memory(data, int(size), &d.width, &d.height, &d.channels, 3);
    if (!px) {
        d.error = stbi_failure_reason();
        return d;
    }
    d.rgb.assign(px, px + size_t(d.width) * size_t(d.height) * 3);
    stbi_image_free(px);
    return d;
}

DecodedPng decodePngFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        DecodedPng d;
        d.error = "cannot open " + path;
        return d;
    }
    // The empty braces make the end-of-stream iterator.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return decodePng(bytes.data(), bytes.size());
}

} // namespace testing_support
