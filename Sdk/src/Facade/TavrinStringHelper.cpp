#include "Sdk/Facade/TavrinStringHelper.h"

#include "Sdk/Facade/TavrinLogger.h"

#include "Common/Logging/LogStatement.h"

#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrin {
namespace facade {

namespace {

constexpr const char* kTavrinStringHelperNullText = "null";
constexpr const char* kTavrinStringHelperNotUtf8Text = "not UTF8 convertible";

constexpr size_t kTavrinStringHelperNotUtf8 = static_cast<size_t>(-1);
constexpr uint64_t kTavrinStringHelperOnes = 0x0101010101010101ull;
constexpr uint64_t kTavrinStringHelperHighBits = 0x8080808080808080ull;

// The eight bytes at data with the high bit of every byte set that is not ASCII or, if StopAtNul, is NUL;
// other high bits may be set too, but only when one of those is.
template <bool StopAtNul>
uint64_t TavrinStringHelperWordFlags(const unsigned char* data) {
    uint64_t word;
    std::memcpy(&word, data, sizeof(word));
    if (StopAtNul) {
        // (word - 0x01..) & ~word has a high bit set when some byte is zero.
        word |= (word - kTavrinStringHelperOnes) & ~word;
    }
    return word & kTavrinStringHelperHighBits;
}

// The flags of the 4 * 8 bytes at data.
template <bool StopAtNul>
uint64_t TavrinStringHelperBlockFlags(const unsigned char* data) {
    return TavrinStringHelperWordFlags<StopAtNul>(data) | TavrinStringHelperWordFlags<StopAtNul>(data + 8) |
           TavrinStringHelperWordFlags<StopAtNul>(data + 16) | TavrinStringHelperWordFlags<StopAtNul>(data + 24);
}

#if defined(__SSE2__)
// True when every byte of [data, data + size), size at least 16, is plain: 16 bytes at a time, the last load
// overlapping the one before. Non-ASCII bytes show in the high bits of the loads' union, NUL bytes as zeros
// of their bytewise minimum.
template <bool StopAtNul>
[[gnu::always_inline]] inline bool TavrinStringHelperPlainVectors(const unsigned char* data, size_t size) {
    constexpr size_t kVector = sizeof(__m128i);
    __m128i any = _mm_setzero_si128();
    __m128i lowest = _mm_set1_epi8(-1);
    const auto add = [&any, &lowest](const unsigned char* at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        any = _mm_or_si128(any, bytes);
        if (StopAtNul) {
            lowest = _mm_min_epu8(lowest, bytes);
        }
    };
    for (size_t index = 0; index + kVector < size; index += kVector) {
        add(data + index);
    }
    add(data + size - kVector);
    int flags = _mm_movemask_epi8(any);
    if (StopAtNul) {
        flags |= _mm_movemask_epi8(_mm_cmpeq_epi8(lowest, _mm_setzero_si128()));
    }
    return flags == 0;
}
#endif

// True when every byte of [data, data + size) is plain, reading no byte outside it: vectors or words, the
// last one overlapping the one before, or single bytes when the range is shorter than a word.
template <bool StopAtNul>
[[gnu::always_inline]] inline bool TavrinStringHelperPlainRange(const unsigned char* data, size_t size) {
    constexpr size_t kWord = sizeof(uint64_t);
#if defined(__SSE2__)
    if (size >= sizeof(__m128i)) {
        return TavrinStringHelperPlainVectors<StopAtNul>(data, size);
    }
#endif
    if (size < kWord) {
        for (size_t index = 0; index < size; ++index) {
            if (data[index] >= 0x80 || (StopAtNul && data[index] == 0)) {
                return false;
            }
        }
        return true;
    }
    uint64_t flags = TavrinStringHelperWordFlags<StopAtNul>(data + size - kWord);
    for (size_t index = 0; index + kWord < size; index += kWord) {
        flags |= TavrinStringHelperWordFlags<StopAtNul>(data + index);
    }
    return flags == 0;
}

// Where the byte-wise scan must start: size when every byte is plain, as most texts are; before it, every
// byte is plain. A text of 9 to 64 bytes copied just before was written by memcpy as two stores of the
// largest power of two below its size (at most 32), one at each end. The tail store's bytes and the bytes
// before it are read apart, so that no load spans both stores: a load that does cannot be forwarded from
// the store buffer and waits for the stores to reach the cache, which cost more than the whole check.
// Longer texts go 32 bytes at a time.
template <bool StopAtNul>
[[gnu::always_inline]] inline size_t TavrinStringHelperPlainPrefix(const unsigned char* data, size_t size) {
    constexpr size_t kWord = sizeof(uint64_t);
    constexpr size_t kBlock = 4 * kWord;
    if (size <= 2 * kBlock) {
        if (size <= kWord) {
            return TavrinStringHelperPlainRange<StopAtNul>(data, size) ? size : 0;
        }
        const size_t tail = size > kBlock ? kBlock : (size > 2 * kWord ? 2 * kWord : kWord);
        return TavrinStringHelperPlainRange<StopAtNul>(data + size - tail, tail) &&
                       TavrinStringHelperPlainRange<StopAtNul>(data, size - tail)
                   ? size
                   : 0;
    }
    size_t index = 0;
    for (; index + kBlock <= size; index += kBlock) {
        if (TavrinStringHelperBlockFlags<StopAtNul>(data + index) != 0) {
            return index;
        }
    }
    return index == size || TavrinStringHelperBlockFlags<StopAtNul>(data + size - kBlock) == 0 ? size : index;
}

// The byte-wise scan from index, which follows plain bytes only.
template <bool StopAtNul>
size_t TavrinStringHelperScanFrom(const unsigned char* data, size_t size, size_t index) {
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

// One pass over the bytes, inlined so that a plain text costs its callers no call: with StopAtNul, the
// length before the first NUL (NUL-terminated texts end there) when those bytes are well-formed UTF-8;
// otherwise the size when all of them are. Bytes that are not UTF-8 give kTavrinStringHelperNotUtf8.
template <bool StopAtNul>
[[gnu::always_inline]] inline size_t TavrinStringHelperScan(const char* bytes, size_t size) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    const size_t index = TavrinStringHelperPlainPrefix<StopAtNul>(data, size);
    return index == size ? size : TavrinStringHelperScanFrom<StopAtNul>(data, size, index);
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

namespace {

// The rest of fromUtf8InPlace for a text that is not plain ASCII, kept out of line so that the plain case
// calls nothing and saves no registers.
[[gnu::noinline]] void TavrinStringHelperFinishInPlace(TavrinString* text, size_t plainPrefix) {
    std::string& bytes = **text;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t length = TavrinStringHelperScanFrom<true>(data, bytes.size(), plainPrefix);
    if (length == kTavrinStringHelperNotUtf8) {
        text->reset();
    } else if (length != bytes.size()) {
        bytes.resize(length);
    }
}

}  // namespace

void TavrinStringHelper::fromUtf8InPlace(TavrinString* text) {
    if (!text->has_value()) {
        return;
    }
    const std::string& bytes = **text;
    const size_t plainPrefix =
        TavrinStringHelperPlainPrefix<true>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (plainPrefix != bytes.size()) {
        TavrinStringHelperFinishInPlace(text, plainPrefix);
    }
}

TavrinString TavrinStringHelper::fromUtf8(std::string&& text) {
    const size_t length = TavrinStringHelperScan<true>(text.data(), text.size());
    if (length == kTavrinStringHelperNotUtf8) {
        return std::nullopt;
    }
    if (length != text.size()) {
        text.resize(length);
    }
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
