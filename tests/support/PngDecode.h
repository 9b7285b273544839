// An independent PNG decoder for tests (stb_image): it shares no code with the game's encoder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct DecodedPng {
    int width = 0, height = 0, channels = 0; // channels as stored in the file
    std::vector<uint8_t> rgb;                // 3 bytes a pixel
    std::string error;                       // empty when it decoded
    bool ok() const { return error.empty(); }
};

DecodedPng decodePng(const uint8_t* data, size_t size);
DecodedPng decodePngFile(const std::string& path);

} // namespace testing_support
