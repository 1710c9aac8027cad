#pragma once

// Helpers for H.264 tests: a bit writer for hand-made syntax, an Annex B splitter that knows nothing
// of our code, streams made with ffmpeg, and ffmpeg's own trace of every header field.

#include "CommonTest/ExternalProcess.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace test {

using Bytes = std::vector<uint8_t>;

// Writes syntax elements most significant bit first.
class BitWriter {
public:
    BitWriter& Bits(uint64_t value, size_t count) {
        for (size_t i = count; i > 0; --i) {
            bits_.push_back(((value >> (i - 1)) & 1) != 0);
        }
        return *this;
    }
    BitWriter& Flag(bool value) { return Bits(value ? 1 : 0, 1); }
    BitWriter& Ue(uint64_t value) {
        const uint64_t code = value + 1;
        size_t width = 0;
        while ((code >> width) > 1) {
            ++width;
        }
        return Bits(0, width).Bits(code, width + 1);
    }
    BitWriter& Se(int64_t value) {
        return Ue(value > 0 ? static_cast<uint64_t>(2 * value - 1) : static_cast<uint64_t>(-2 * value));
    }
    size_t BitCount() const { return bits_.size(); }

    // The bits padded with zeros to whole bytes, emulation-prevention bytes inserted.
    Bytes ToRbspWithEmulationPrevention(bool stopBit = true) const {
        std::vector<bool> bits = bits_;
        if (stopBit) {
            bits.push_back(true);
        }
        while (bits.size() % 8 != 0) {
            bits.push_back(false);
        }
        Bytes out;
        size_t zeros = 0;
        for (size_t i = 0; i < bits.size(); i += 8) {
            uint8_t byte = 0;
            for (size_t j = 0; j < 8; ++j) {
                byte = static_cast<uint8_t>(byte << 1 | (bits[i + j] ? 1 : 0));
            }
            if (zeros >= 2 && byte <= 3) {
                out.push_back(0x03);
                zeros = 0;
            }
            out.push_back(byte);
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        return out;
    }

private:
    std::vector<bool> bits_;
};

// NAL units of an Annex B stream, start codes removed, split at every 00 00 01.
inline std::vector<Bytes> SplitAnnexB(const std::string& stream) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            starts.push_back(i);
        }
    }
    std::vector<Bytes> units;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t begin = starts[k] + 3;
        size_t end = k + 1 < starts.size() ? starts[k + 1] : stream.size();
        // trailing_zero_8bits and the first zero of a four-byte start code.
        while (k + 1 < starts.size() && end > begin && stream[end - 1] == 0) {
            --end;
        }
        units.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(begin),
                           stream.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return units;
}

// An H.264 elementary stream from ffmpeg's lavfi sources; options go between the source and the output.
inline std::string EncodeWithFfmpeg(const std::vector<std::string>& options) {
    std::vector<std::string> arguments{"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"-f", "h264", "-"});
    const auto result = tavrin::test::ExternalProcess::Run(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
}

// One NAL unit as ffmpeg's trace_headers bit-stream filter prints it: its heading and every
// element's value (the first occurrence of each name).
struct TracedNalUnit {
    std::string heading;
    std::map<std::string, int64_t> fields;

    bool Has(const std::string& name) const { return fields.count(name) != 0; }
    int64_t Get(const std::string& name) const {
        const auto found = fields.find(name);
        EXPECT_NE(found, fields.end()) << heading << " has no " << name;
        return found == fields.end() ? -1 : found->second;
    }
};

// The NAL units of a stream in stream order, as ffmpeg's own parser reads them; the extradata
// ffmpeg reports first is left out.
inline std::vector<TracedNalUnit> TraceWithFfmpeg(const std::string& stream) {
    const auto result = tavrin::test::ExternalProcess::Run(
        {"ffmpeg", "-hide_banner", "-f", "h264", "-i", "-", "-c", "copy", "-bsf:v", "trace_headers", "-f", "null", "-"},
        stream);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    std::vector<TracedNalUnit> units;
    bool inPackets = false;
    // The progress line shares a line with the next trace line, so cut at every trace prefix.
    const std::string& text = result.errors;
    const std::string prefix = "[trace_headers @ ";
    for (size_t at = text.find(prefix); at != std::string::npos;) {
        const size_t close = text.find("] ", at);
        const size_t next = text.find(prefix, at + 1);
        if (close == std::string::npos) {
            break;
        }
        std::string line = text.substr(close + 2, (next == std::string::npos ? text.size() : next) - close - 2);
        line = line.substr(0, line.find_first_of("\r\n"));
        at = next;
        if (line.rfind("Packet:", 0) == 0) {
            inPackets = true;
            continue;
        }
        if (!inPackets) {
            continue;
        }
        std::istringstream words(line);
        size_t position = 0;
        if (!(words >> position)) {
            if (line.find("Sequence Parameter Set") == 0 || line.find("Picture Parameter Set") == 0 ||
                line.find("Slice Header") == 0 || line.find("Supplemental Enhancement Information") == 0 ||
                line.find("Access Unit Delimiter") == 0) {
                units.push_back({line, {}});
            }
            continue;
        }
        std::string name;
        words >> name;
        const size_t equals = line.rfind(" = ");
        if (units.empty() || equals == std::string::npos || units.back().fields.count(name) != 0) {
            continue;
        }
        units.back().fields[name] = std::stoll(line.substr(equals + 3));
    }
    return units;
}

}  // namespace test
}  // namespace video
}  // namespace media
}  // namespace tavrin
