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

// The bytes before the first NUL, as NUL-terminated texts end there.
size_t TavrinStringHelperLengthToNul(const std::string& text) {
    const void* nul = std::memchr(text.data(), '\0', text.size());
    return nul == nullptr ? text.size() : static_cast<size_t>(static_cast<const char*>(nul) - text.data());
}

// Eight bytes at a time while they are all ASCII, as most texts are.
size_t TavrinStringHelperAsciiPrefix(const unsigned char* data, size_t size) {
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    size_t index = 0;
    for (; index + sizeof(uint64_t) <= size; index += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, data + index, sizeof(word));
        if ((word & kHighBits) != 0) {
            break;
        }
    }
    return index;
}

}  // namespace

std::string TavrinStringHelper::toUtf8(const TavrinString& text) {
    if (!text) {
        return kTavrinStringHelperNullText;
    }
    const size_t length = TavrinStringHelperLengthToNul(*text);
    if (!isUtf8(text->data(), length)) {
        return kTavrinStringHelperNotUtf8Text;
    }
    return text->substr(0, length);
}

TavrinString TavrinStringHelper::fromUtf8(const std::string& text) {
    const size_t length = TavrinStringHelperLengthToNul(text);
    if (!isUtf8(text.data(), length)) {
        return std::nullopt;
    }
    return length == text.size() ? TavrinString(text) : TavrinString(text.substr(0, length));
}

TavrinString TavrinStringHelper::fromUtf8(std::string&& text) {
    const size_t length = TavrinStringHelperLengthToNul(text);
    if (!isUtf8(text.data(), length)) {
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
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    size_t index = TavrinStringHelperAsciiPrefix(data, size);
    while (index < size) {
        const unsigned char lead = data[index];
        if (lead < 0x80) {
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
            return false;
        }
        if (size - index <= continuation) {
            return false;
        }
        for (size_t offset = 1; offset <= continuation; ++offset) {
            const unsigned char next = data[index + offset];
            if ((next & 0xc0) != 0x80) {
                return false;
            }
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) {
            return false;
        }
        index += continuation + 1;
    }
    return true;
}

}  // namespace facade
}  // namespace tavrin
