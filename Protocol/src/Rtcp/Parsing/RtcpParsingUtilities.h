#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The RTCP length rule (RFC 3550 section 6.4.1: 32-bit words minus one) and small helpers of the
// RTCP readers.
class RtcpParsingUtilities {
public:
    // numBytes / 4 - 1 in 16 bits; a size above 262,144, below 4 or not a multiple of 4 is reported,
    // and still gives that figure.
    static uint16_t CalculateRtcpLengthFieldFromNumBytes(size_t numBytes) {
        if (numBytes < 4 || numBytes > 262144 || numBytes % 4 != 0) {
            ReportLengthOutOfRules(numBytes);
        }
        return static_cast<uint16_t>(numBytes / 4 - 1);
    }
    // Whether two four-character names (of application-defined packets) are the same, compared as one
    // word rather than through a call.
    static bool NamesMatch(const std::array<char, 4>& name, const std::array<char, 4>& other) {
        uint32_t word;
        uint32_t otherWord;
        std::memcpy(&word, name.data(), sizeof(word));
        std::memcpy(&otherWord, other.data(), sizeof(otherWord));
        return word == otherWord;
    }
    // One error as it is; several as Error1[a], Error2[b], ...
    static void BuildErrorMessage(const std::vector<std::string>& errors, std::ostringstream* stream);
    // The big-endian word at offset, read in place when it lies in the view's first fragment.
    static uint32_t ReadUInt32(const memory::Buffer2View<const uint8_t*>& view, size_t offset) {
        const uint8_t* const bytes = offset < view.GetSize() ? view.GetStartBytes(offset + 4) : nullptr;
        if (bytes != nullptr) {
            return GetUInt32(bytes + offset);
        }
        return ReadUInt32AcrossFragments(view, offset);
    }
    static uint32_t GetUInt32(const uint8_t* bytes) {
        return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
               static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    }
    // Network byte order into bytes.
    static void PutUInt16(uint8_t* bytes, uint16_t value) {
        bytes[0] = static_cast<uint8_t>(value >> 8);
        bytes[1] = static_cast<uint8_t>(value);
    }
    static void PutUInt32(uint8_t* bytes, uint32_t value) {
        bytes[0] = static_cast<uint8_t>(value >> 24);
        bytes[1] = static_cast<uint8_t>(value >> 16);
        bytes[2] = static_cast<uint8_t>(value >> 8);
        bytes[3] = static_cast<uint8_t>(value);
    }
    static uint32_t ReadUInt32AcrossFragments(const memory::Buffer2View<const uint8_t*>& view, size_t offset);

    // A buffer sharing the view's storage; empty for an empty view.
    static memory::Buffer2 BufferOf(const memory::Buffer2View<const uint8_t*>& view);
    // One fragment of the view's bytes: its fragment's block narrowed when they lie in one fragment,
    // a new block holding a copy of them otherwise; empty for an empty view.
    static memory::BufferFragment FragmentOf(const memory::Buffer2View<const uint8_t*>& view);
    // Two upper-case hex digits per byte, separated by spaces.
    static void PrintHex(std::ostream& stream, const memory::Buffer2& buffer);
    // Whether the length field gives exactly `size` bytes; reports nothing.
    static bool LengthFieldMatches(uint16_t lengthField, size_t size) {
        return size >= 4 && size <= 262144 && size % 4 == 0 && lengthField == size / 4 - 1;
    }
    // "The length field must be consistent with ..." for a packet of `size` bytes.
    static std::string LengthFieldMismatchText(uint16_t lengthField, size_t size);
    // What VerifyValid reports of a packet or its parts; for refusal lines, whose text is composed
    // only when the line is written.
    template <typename Checked>
    static std::string ErrorsOf(const Checked& checked) {
        std::ostringstream errors;
        checked.VerifyValid(&errors);
        return errors.str();
    }
    // The rules of a feedback packet: its control information keeps its own, and its length field
    // gives its size. The texts are composed only for a stream.
    template <typename ControlInformation>
    static bool VerifyFeedbackPacket(const ControlInformation& fci, uint16_t lengthField, size_t size,
                                     std::ostringstream* errors) {
        const bool fciValid = fci.VerifyValid(nullptr);
        const bool lengthValid = LengthFieldMatches(lengthField, size);
        if (fciValid && lengthValid) {
            return true;
        }
        if (errors != nullptr) {
            std::vector<std::string> found;
            if (!fciValid) {
                std::ostringstream text;
                fci.VerifyValid(&text);
                found.push_back(text.str());
            }
            if (!lengthValid) {
                found.push_back(LengthFieldMismatchText(lengthField, size));
            }
            BuildErrorMessage(found, errors);
        }
        return false;
    }

private:
    // What CalculateRtcpLengthFieldFromNumBytes reports of a size out of the rules.
    static void ReportLengthOutOfRules(size_t numBytes);
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
