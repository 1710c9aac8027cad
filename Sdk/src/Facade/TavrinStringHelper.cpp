#include "Sdk/Facade/TavrinStringHelper.h"

#include "Sdk/Facade/TavrinLogger.h"

#include "Common/Logging/LogStatement.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace tavrin {
namespace facade {

namespace {

constexpr const char* kTavrinStringHelperNullText = "null";
constexpr const char* kTavrinStringHelperNotUtf8Text = "not UTF8 convertible";

constexpr size_t kTavrinStringHelperNotUtf8 = static_cast<size_t>(-1);
constexpr uint64_t kTavrinStringHelperOnes = 0x0101010101010101ull;
constexpr uint64_t kTavrinStringHelperHighBits = 0x8080808080808080ull;

// True when the eight bytes at data are ASCII and, if StopAtNul, none is NUL.
template <bool StopAtNul>
bool TavrinStringHelperPlainWord(const unsigned char* data) {
    uint64_t word;
    std::memcpy(&word, data, sizeof(word));
    if (StopAtNul) {
        // (word - 0x01..) & ~word has a high bit set exactly when some byte is zero.
        word |= (word - kTavrinStringHelperOnes) & ~word;
    }
    return (word & kTavrinStringHelperHighBits) == 0;
}

// Where the byte-wise scan must start: size when every byte is plain, as most texts are. Eight bytes at a
// time; the last, partial word is checked as the final eight bytes, overlapping the word before.
template <bool StopAtNul>
size_t TavrinStringHelperPlainPrefix(const unsigned char* data, size_t size) {
    if (size < sizeof(uint64_t)) {
        return 0;
    }
    size_t index = 0;
    for (; index + sizeof(uint64_t) <= size; index += sizeof(uint64_t)) {
        if (!TavrinStringHelperPlainWord<StopAtNul>(data + index)) {
            return index;
        }
    }
    if (index == size || TavrinStringHelperPlainWord<StopAtNul>(data + size - sizeof(uint64_t))) {
        return size;
    }
    return index;
}

// One pass over the bytes: with StopAtNul, the length before the first NUL (NUL-terminated texts end
// there) when those bytes are well-formed UTF-8; otherwise the size when all of them are. Bytes that are
// not UTF-8 give kTavrinStringHelperNotUtf8.
template <bool StopAtNul>
size_t TavrinStringHelperScan(const char* bytes, size_t size) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    size_t index = TavrinStringHelperPlainPrefix<StopAtNul>(data, size);
    while (index < size) {
        const unsigned char lead = data[index];
        if (lead < 0x80) {
            if (StopAtNul && lead == 0) {
                return index;
            }
            ++index;
            continue;
        }
        size_t continuation = 0;
        uint32_t codePoint = 0;
        uint32_t minimum = 0;
        if ((lead & 0xe0) == 0xc0) {
            continuation = 1;
            codePoint = lead & 0x1f;
            minimum = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            continuation = 2;
            codePoint = lead & 0x0f;
            minimum = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            continuation = 3;
            codePoint = lead & 0x07;
            minimum = 0x10000;
        } else {
            return kTavrinStringHelperNotUtf8;
        }
        if (size - index <= continuation) {
            return kTavrinStringHelperNotUtf8;
        }
        // A NUL is no continuation byte: a sequence cut by one is not UTF-8.
        for (size_t offset = 1; offset <= continuation; ++offset) {
            const unsigned char next = data[index + offset];
            if ((next & 0xc0) != 0x80) {
                return kTavrinStringHelperNotUtf8;
            }
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) {
            return kTavrinStringHelperNotUtf8;
        }
        index += continuation + 1;
    }
    return size;
}

}  // namespace

std::string TavrinStringHelper::toUtf8(const TavrinString& text) {
    if (!text) {
        return kTavrinStringHelperNullText;
    }
    const size_t length = TavrinStringHelperScan<true>(text->data(), text->size());
    if (length == kTavrinStringHelperNotUtf8) {
        return kTavrinStringHelperNotUtf8Text;
    }
    return length == text->size() ? *text : text->substr(0, length);
}

TavrinString TavrinStringHelper::fromUtf8(const std::string& text) {
    const size_t length = TavrinStringHelperScan<true>(text.data(), text.size());
    if (length == kTavrinStringHelperNotUtf8) {
        return std::nullopt;
    }
    return TavrinString(std::in_place, text.data(), length);
}

void TavrinStringHelper::fromUtf8Into(const std::string& text, TavrinString* target) {
    const size_t length = TavrinStringHelperScan<true>(text.data(), text.size());
    if (length == kTavrinStringHelperNotUtf8) {
        target->reset();
        return;
    }
    if (!target->has_value()) {
        target->emplace();
    }
    // Sized, then filled: no allocation once the capacity suffices. memmove, as the text may be the target's.
    std::string& bytes = **target;
    bytes.resize(length);
    std::memmove(&bytes[0], text.data(), length);
}

TavrinString TavrinStringHelper::fromUtf8(std::string&& text) {
    const size_t length = TavrinStringHelperScan<true>(text.data(), text.size());
    if (length == kTavrinStringHelperNotUtf8) {
        return std::nullopt;
    }
    text.resize(length);
    return TavrinString(std::move(text));
}

std::vector<std::string> TavrinStringHelper::fromCppVector(const std::vector<std::string>* texts) {
    std::vector<std::string> result;
    result.reserve(texts->size());
    for (const std::string& text : *texts) {
        TavrinString converted = fromUtf8(text);
        if (!converted) {
            TAVRIN_LOG(TavrinLogger::getLogger(), Warn)
                << "fromCppVector: Ignoring element of " << text.size() << " bytes, as it is not valid UTF-8";
            continue;
        }
        result.push_back(std::move(*converted));
    }
    return result;
}

std::vector<std::string> TavrinStringHelper::fromObjCArray(const TavrinStringArray& texts) {
    std::vector<std::string> result;
    if (!texts) {
        return result;
    }
    result.reserve(texts->size());
    for (const TavrinString& text : *texts) {
        if (!text) {
            TAVRIN_LOG(TavrinLogger::getLogger(), Warn)
                << "convertToStringVector: Ignoring element [<null>], as it does not appear to be a valid NSString";
            continue;
        }
        result.push_back(toUtf8(text));
    }
    return result;
}

bool TavrinStringHelper::isUtf8(const char* bytes, size_t size) {
    return TavrinStringHelperScan<false>(bytes, size) != kTavrinStringHelperNotUtf8;
}

}  // namespace facade
}  // namespace tavrin
