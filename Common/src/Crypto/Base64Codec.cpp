#include "Common/Crypto/Base64Codec.h"

#include "Common/System/Checks.h"
#include "Memory/Base64BlockEncoder.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace tavrin {
namespace crypto {
namespace {

using memory::Base64BlockEncoder;

constexpr size_t kGroupBytes = 3;
constexpr size_t kGroupCharacters = 4;
// Decoded texts up to this many bytes that do not fit the buffer's block go through the stack.
constexpr size_t kSmallDecode = 64;

// The byte count that the text announces: three bytes per four characters, less the padding.
size_t DecodedLength(const std::string& text) {
    size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    }
    const size_t carried = text.size() * 3 / 4;
    return carried > padding ? carried - padding : 0;
}

// RFC 4648, section 3.3: padding only ends the text, at most two characters of it, and completes the
// last group of four. Unpadded text (no "=" at all) is read for the bytes it carries.
bool HasWellPlacedPadding(const std::string& text) {
    const size_t firstPadding = text.find('=');
    if (firstPadding == std::string::npos) {
        return true;
    }
    const size_t padding = text.size() - firstPadding;
    return padding <= 2 && text.find_first_not_of('=', firstPadding) == std::string::npos &&
           text.size() % kGroupCharacters == 0;
}

// Decodes whole groups of four characters into `bytes` (room for three bytes a group). The block decoder
// gives the padding characters' bytes too; they are not counted. Returns -1 for text that is not Base64.
long DecodeGroups(const char* text, size_t length, uint8_t* bytes) {
    const int count = EVP_DecodeBlock(bytes, reinterpret_cast<const unsigned char*>(text), static_cast<int>(length));
    if (count <= 0) {
        return count < 0 ? -1 : 0;
    }
    long decoded = count;
    if (text[length - 1] == '=') {
        --decoded;
        if (text[length - 2] == '=') {
            --decoded;
        }
    }
    return decoded;
}

}  // namespace

Base64Codec::Base64Codec(const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
    : bufferFactory_(bufferFactory) {}

int32_t Base64Codec::Base64Encode(const memory::Buffer2View<const uint8_t*>& input, std::string* output) const {
    TAVRIN_CHECK(input.GetSize() <= Base64BlockEncoder::kMaximumLength,
                 "Cannot encode [" << input.GetSize() << "] bytes as base64");
    std::string text(Base64BlockEncoder::GetEncodedLength(input.GetSize()), '\0');
    // The encoder ends each call with a NUL, which the next call or the string's own terminator takes.
    auto* cursor = reinterpret_cast<uint8_t*>(&text[0]);
    // Whole groups are encoded where they lie; a group that straddles two fragments is put together here.
    uint8_t carry[kGroupBytes];
    size_t carried = 0;
    auto iterator = input.GetFragmentIterator();
    for (;;) {
        const auto fragment = iterator.GetFragmentInfo();
        const uint8_t* bytes = fragment.data;
        size_t left = fragment.size;
        if (carried != 0 && left != 0) {
            const size_t taken = std::min(kGroupBytes - carried, left);
            std::memcpy(carry + carried, bytes, taken);
            carried += taken;
            bytes += taken;
            left -= taken;
            if (carried == kGroupBytes) {
                cursor += Base64BlockEncoder::Encode(carry, kGroupBytes, cursor);
                carried = 0;
            }
        }
        const size_t whole = left / kGroupBytes * kGroupBytes;
        if (whole != 0) {
            cursor += Base64BlockEncoder::Encode(bytes, whole, cursor);
        }
        if (left != whole) {
            std::memcpy(carry + carried, bytes + whole, left - whole);
            carried += left - whole;
        }
        if (!iterator.HasNext()) {
            break;
        }
        iterator = iterator.GetNext();
    }
    if (carried != 0) {
        cursor += Base64BlockEncoder::Encode(carry, carried, cursor);
    }
    TAVRIN_CHECK(cursor == reinterpret_cast<uint8_t*>(&text[0]) + text.size(), "EVP_EncodeBlock failed");
    *output = std::move(text);
    return 0;
}

int32_t Base64Codec::Base64Decode(const std::string& text, memory::Buffer2* output) const {
    const size_t expected = DecodedLength(text);
    *output = bufferFactory_->CreateBuffer2(expected, bufferFactory_->CalculateBufferCapacity(expected));
    // The block decoder would read a misplaced "=" as zero bits.
    TAVRIN_CHECK(HasWellPlacedPadding(text), "Base64 text of [" << text.size() << "] characters has misplaced padding");
    // The library decodes whole groups of four characters only; unpadded text gets its padding back.
    std::string padded;
    const std::string* groups = &text;
    if (text.size() % kGroupCharacters != 0) {
        padded.reserve(text.size() + kGroupCharacters);
        padded.assign(text).append(kGroupCharacters - text.size() % kGroupCharacters, '=');
        groups = &padded;
    }
    TAVRIN_CHECK(groups->size() <= INT_MAX, "Base64 text of [" << text.size() << "] characters is too long");

    // The decoder writes three bytes for every group, padding included: up to five more than the text
    // announces. Straight into the buffer's block when it has the room, through a copy otherwise.
    const size_t written = groups->size() / kGroupCharacters * kGroupBytes;
    const memory::BufferFragment& fragment = output->GetFragment(0);
    long decoded = 0;
    if (written != 0 && written <= fragment.capacity) {
        decoded = DecodeGroups(groups->data(), groups->size(), fragment.GetBytes());
        // What the decoder wrote behind the size is cleared: growing the buffer shows zeros only.
        std::memset(fragment.GetBytes() + expected, 0, written - std::min(written, expected));
    } else if (written != 0) {
        uint8_t small[kSmallDecode];
        std::vector<uint8_t> large(written <= kSmallDecode ? 0 : written);
        uint8_t* bytes = large.empty() ? small : large.data();
        decoded = DecodeGroups(groups->data(), groups->size(), bytes);
        if (decoded > 0 && static_cast<size_t>(decoded) == expected) {
            std::memcpy(fragment.GetBytes(), bytes, expected);
        }
    }
    const size_t count = decoded < 0 ? 0 : static_cast<size_t>(decoded);
    TAVRIN_CHECK(count == expected, "length [" << count << "] should equal decodeLength [" << expected
                                               << "], else something went horribly wrong");
    return 0;
}

}  // namespace crypto
}  // namespace tavrin
