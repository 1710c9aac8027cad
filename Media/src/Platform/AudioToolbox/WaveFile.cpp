/*
 * Writes interleaved 16-bit samples as a RIFF/WAVE file and reads such a file back into samples,
 * channel count and rate. Both directions go through the byte helpers below, so the file is
 * little-endian whatever the host's byte order. Write emits one fixed header followed by the
 * samples, while Read loads the whole file and walks its chunks, since other writers may place
 * further chunks before the samples.
 */
#include "Platform/AudioToolbox/WaveFile.h"

#include <cstring>
#include <fstream>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

namespace {

void PutUInt32(std::ofstream& file, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    file.write(reinterpret_cast<const char*>(bytes), 4);
}

void PutUInt16(std::ofstream& file, uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    file.write(reinterpret_cast<const char*>(bytes), 2);
}

uint32_t GetUInt32(const uint8_t* bytes) {
    // Each byte is widened before its shift: shifted by 24 as a plain int, a byte of 0x80 or more
    // would reach the sign bit.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

uint16_t GetUInt16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace

bool WaveFile::Write(const std::string& path, const std::vector<int16_t>& interleaved, uint32_t channels,
                     uint32_t sampleRate) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file || channels == 0) {
        return false;
    }
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    file.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. 200 samples give 400 data bytes, a size of 436 and a file of
    // 444 bytes.
    PutUInt32(file, 36 + dataBytes);
    file.write("WAVEfmt ", 8);
    PutUInt32(file, 16);
    PutUInt16(file, 1);
    PutUInt16(file, static_cast<uint16_t>(channels));
    PutUInt32(file, sampleRate);
    // Bytes per second, then bytes per frame: stereo at 44100 Hz gives 176400 and 4.
    PutUInt32(file, sampleRate * channels * 2);
    PutUInt16(file, static_cast<uint16_t>(channels * 2));
    PutUInt16(file, 16);
    file.write("data", 4);
    PutUInt32(file, dataBytes);
    for (const int16_t sample : interleaved) {
        PutUInt16(file, static_cast<uint16_t>(sample));
    }
    // Stream errors stick, so this one check covers every write above.
    return static_cast<bool>(file);
}

bool WaveFile::Read(const std::string& path, std::vector<int16_t>* interleaved, uint32_t* channels,
                    uint32_t* sampleRate) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves bytes empty and is refused here too.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    bool haveFormat = false;
    size_t offset = 12;
    while (offset + 8 <= bytes.size()) {
        const uint32_t size = GetUInt32(bytes.data() + offset + 4);
        const uint8_t* body = bytes.data() + offset + 8;
        // A chunk that claims more bytes than remain ends the read, which keeps every access
        // through body inside the buffer.
        if (offset + 8 + size > bytes.size()) {
            return false;
        }
        if (std::memcmp(bytes.data() + offset, "fmt ", 4) == 0 && size >= 16) {
            if (GetUInt16(body) != 1 || GetUInt16(body + 14) != 16 || GetUInt16(body + 2) == 0) {
                return false;
            }
            *channels = GetUInt16(body + 2);
            *sampleRate = GetUInt32(body + 4);
            haveFormat = true;
        } else if (std::memcmp(bytes.data() + offset, "data", 4) == 0 && haveFormat) {
            // Reached only after an accepted format chunk; a data chunk ahead of it is skipped
            // like an unknown one. An odd last byte is dropped.
            interleaved->resize(size / 2);
            for (size_t i = 0; i < interleaved->size(); ++i) {
                (*interleaved)[i] = static_cast<int16_t>(GetUInt16(body + 2 * i));
            }
            return true;
        }
        // Chunks are padded to even length and the size omits the pad byte: a 3-byte chunk at
        // offset 12 puts the next one at 24.
        offset += 8 + size + (size & 1);
    }
    return false;
}

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
