// Writes small PCM WAV files for tests that load clips.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "TempDir.h"

namespace testing_support {

// A 16-bit PCM file of `seconds` of silence; an optional extra chunk before the samples.
inline void WriteWav(const std::filesystem::path& file, float seconds, int sampleRate = 22050,
                     int channels = 1, bool extraChunk = false) {
    auto u32 = [](uint32_t v) {
        return std::string{char(v & 255), char(v >> 8 & 255), char(v >> 16 & 255),
                           char(v >> 24 & 255)};
    };
    auto u16 = [](uint16_t v) { return std::string{char(v & 255), char(v >> 8 & 255)}; };
    uint32_t blockAlign = uint32_t(channels) * 2;
    uint32_t dataBytes = uint32_t(seconds * float(sampleRate) + 0.5f) * blockAlign;
    std::string fmt = "fmt " + u32(16) + u16(1) + u16(uint16_t(channels)) +
                      u32(uint32_t(sampleRate)) + u32(uint32_t(sampleRate) * blockAlign) +
                      u16(uint16_t(blockAlign)) + u16(16);
    std::string extra = extraChunk ? "LIST" + u32(5) + "hello" + std::string(1, '\0') : "";
    std::string data = "data" + u32(dataBytes) + std::string(dataBytes, '\0');
    std::string body = "WAVE" + fmt + extra + data;
    WriteBytes(file, "RIFF" + u32(uint32_t(body.size())) + body);
}

} // namespace testing_support
