#pragma once

#include <array>
#include <cstddef>
#include <istream>
#include <string>

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {

// Texts of the HLS streams: downloaded playlist bodies and the replay request's query.
class HlsResponseText {
public:
    static constexpr size_t kCopyBlockSize = 8192;

    // The whole body, copied in blocks.
    static std::string ReadBody(std::istream& body) {
        std::string text;
        std::array<char, kCopyBlockSize> block;
        while (body) {
            body.read(block.data(), static_cast<std::streamsize>(block.size()));
            text.append(block.data(), static_cast<size_t>(body.gcount()));
        }
        return text;
    }

    // Every byte but ASCII letters, digits, "-", ".", "_" and "~" as "%" and two upper-case hex digits.
    static std::string PercentEncode(const std::string& text) {
        static const char kHexDigits[] = "0123456789ABCDEF";
        std::string encoded;
        encoded.reserve(text.size());
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                    (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                    byte == '~';
            if (unreserved) {
                encoded.push_back(c);
            } else {
                encoded.push_back('%');
                encoded.push_back(kHexDigits[byte >> 4]);
                encoded.push_back(kHexDigits[byte & 0x0F]);
            }
        }
        return encoded;
    }
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
