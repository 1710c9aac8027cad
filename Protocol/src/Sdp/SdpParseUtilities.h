#pragma once

#include "Sdp/SdpParseReport.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace tavrin {
namespace protocol {
namespace sdp {

// Field scanning and number conversion shared by the SDP readers and writers. Numbers are digits
// only: no sign, no blank, no other byte; a value beyond the target's range is refused.
class SdpParseUtilities {
public:
    static constexpr std::size_t kNotFound = std::string_view::npos;
    static constexpr std::chrono::seconds kReportInterval{5};

    // Splits at the first delimiter: false when there is none (*before and *after untouched).
    static bool TrySplit(std::string_view text, char delimiter, std::string_view* before, std::string_view* after) {
        const std::size_t index = Find(text, delimiter);
        if (index == kNotFound) {
            return false;
        }
        *before = text.substr(0, index);
        *after = text.substr(index + 1);
        return true;
    }

    // The text up to the next delimiter (or the rest), moving *rest past that delimiter.
    static std::string_view NextField(std::string_view* rest, char delimiter) {
        const std::size_t index = Find(*rest, delimiter);
        std::string_view field = rest->substr(0, index);
        *rest = index == kNotFound ? std::string_view() : rest->substr(index + 1);
        return field;
    }

    // The index of the byte's first place in the text, or kNotFound. Eight bytes at a time, the last
    // eight overlapping those before them, without a call: the fields looked through are short.
    static std::size_t Find(std::string_view text, char byte) {
        const uint64_t bytes = 0x0101010101010101ULL * static_cast<unsigned char>(byte);
        const std::size_t size = text.size();
        if (size < sizeof(uint64_t)) {
            for (std::size_t i = 0; i < size; ++i) {
                if (text[i] == byte) {
                    return i;
                }
            }
            return kNotFound;
        }
        std::size_t i = 0;
        for (; i + sizeof(uint64_t) < size; i += sizeof(uint64_t)) {
            if (const uint64_t found = BytesBelow(LoadOrderedWord(text.data() + i) ^ bytes, 1)) {
                return i + FirstFlaggedByte(found);
            }
        }
        // The bytes of the last word that were looked at before hold no match.
        const std::size_t last = size - sizeof(uint64_t);
        if (const uint64_t found = BytesBelow(LoadOrderedWord(text.data() + last) ^ bytes, 1)) {
            return last + FirstFlaggedByte(found);
        }
        return kNotFound;
    }

    // A field's text as a string, out of line: the readers make many, and share one copy of the code.
    [[gnu::noinline]] static std::string ToText(std::string_view text);

    // A non-empty text without blank, tab or other white space or control byte. Inline: most fields
    // of a line are checked, each a few words long.
    static bool IsToken(std::string_view text) {
        const char* const bytes = text.data();
        const std::size_t size = text.size();
        // Eight bytes at a time, the last eight overlapping those before them; a shorter text in two
        // overlapping halves or three bytes, which may be the same. A byte looked at twice changes
        // nothing, and no loop over single bytes ends at a length of its own.
        if (size >= sizeof(uint64_t)) {
            uint64_t flags = 0;
            for (std::size_t i = 0; i + sizeof(uint64_t) < size; i += sizeof(uint64_t)) {
                flags |= NonTokenFlags(LoadWord(bytes + i));
            }
            return (flags | NonTokenFlags(LoadWord(bytes + size - sizeof(uint64_t)))) == 0;
        }
        if (size == 0) {
            return false;
        }
        // The places a text of under four bytes leaves over hold 'a', a token byte.
        const uint64_t filler = size < sizeof(uint32_t) ? 0x6161616161000000ULL : 0;
        return NonTokenFlags(LoadShortText(bytes, size) | filler) == 0;
    }

    // Whether every byte of the text is a token byte (as IsToken takes them) or a blank; true for an
    // empty text. In words, the last overlapping those before it.
    static bool IsTokensAndBlanks(std::string_view text) {
        const char* const bytes = text.data();
        const std::size_t size = text.size();
        if (size < sizeof(uint64_t)) {
            for (std::size_t i = 0; i < size; ++i) {
                if (bytes[i] != ' ' && !IsTokenByte(bytes[i])) {
                    return false;
                }
            }
            return true;
        }
        uint64_t flags = 0;
        for (std::size_t i = 0; i + sizeof(uint64_t) < size; i += sizeof(uint64_t)) {
            flags |= NonTokenOrBlankFlags(LoadWord(bytes + i));
        }
        return (flags | NonTokenOrBlankFlags(LoadWord(bytes + size - sizeof(uint64_t)))) == 0;
    }

    // The length of the run of token bytes (as IsToken takes them) that the text starts with.
    static std::size_t TokenLength(std::string_view text) {
        std::size_t i = 0;
        for (; i + sizeof(uint64_t) <= text.size(); i += sizeof(uint64_t)) {
            const uint64_t word = LoadOrderedWord(text.data() + i);
            if (const uint64_t ends = NonTokenFlags(word)) {
                return i + FirstFlaggedByte(ends);
            }
        }
        while (i < text.size() && IsTokenByte(text[i])) {
            ++i;
        }
        return i;
    }

    // The length of the text up to its first blank or tab, or its whole length.
    static std::size_t LengthBeforeBlank(std::string_view text) {
        constexpr uint64_t kSpaces = 0x2020202020202020ULL;
        constexpr uint64_t kTabs = 0x0909090909090909ULL;
        std::size_t i = 0;
        for (; i + sizeof(uint64_t) <= text.size(); i += sizeof(uint64_t)) {
            const uint64_t word = LoadOrderedWord(text.data() + i);
            if (const uint64_t ends = BytesBelow(word ^ kSpaces, 1) | BytesBelow(word ^ kTabs, 1)) {
                return i + FirstFlaggedByte(ends);
            }
        }
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
            ++i;
        }
        return i;
    }

    // True when the text holds a byte that no SDP line may carry (carriage return, line feed, NUL).
    // Eight bytes at a time: only a word holding a byte below 0x0E is looked at byte by byte.
    static bool HasLineBreakOrNul(std::string_view text) {
        std::size_t i = 0;
        for (; i + sizeof(uint64_t) <= text.size(); i += sizeof(uint64_t)) {
            if (HasByteBelow(LoadWord(text.data() + i), 0x0E) && HasLineBreakOrNulBytewise(text.substr(i, 8))) {
                return true;
            }
        }
        return HasLineBreakOrNulBytewise(text.substr(i));
    }

    // Whether any byte of the word is below n (n at most 128): exact for the word as a whole, though
    // not for each byte (Hacker's Delight, section 6-1).
    static bool HasByteBelow(uint64_t word, uint8_t n) {
        constexpr uint64_t kOnes = 0x0101010101010101ULL;
        constexpr uint64_t kHighBits = 0x8080808080808080ULL;
        return ((word - kOnes * n) & ~word & kHighBits) != 0;
    }
    // The high bit of each byte below n (n at most 128) up to and including the first such byte,
    // which is always exact: no borrow reaches it from the bytes before it.
    static uint64_t BytesBelow(uint64_t word, uint8_t n) {
        constexpr uint64_t kOnes = 0x0101010101010101ULL;
        constexpr uint64_t kHighBits = 0x8080808080808080ULL;
        return (word - kOnes * n) & ~word & kHighBits;
    }
    // The index of the first byte whose high bit a non-zero mask of BytesBelow holds, for a word of
    // LoadOrderedWord.
    static std::size_t FirstFlaggedByte(uint64_t flags) { return static_cast<std::size_t>(__builtin_ctzll(flags)) / 8; }
    // Eight bytes with the first in the lowest bits, as the borrows of BytesBelow run.
    static uint64_t LoadOrderedWord(const char* bytes) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        return LoadWord(bytes);
#else
        return __builtin_bswap64(LoadWord(bytes));
#endif
    }
    // Non-zero when a byte of the word is not a token byte: a blank or control byte is below 0x21, and
    // a DEL leaves a zero byte when the word is XORed with DELs. Exact for the word as a whole and at
    // its first flagged byte, as BytesBelow is.
    static uint64_t NonTokenFlags(uint64_t word) {
        return BytesBelow(word, 0x21) | BytesBelow(word ^ kDels, 1);
    }
    // Non-zero when a byte of the word is neither a token byte nor a blank: exact for the word.
    static uint64_t NonTokenOrBlankFlags(uint64_t word) {
        return BytesBelow(word, 0x20) | BytesBelow(word ^ kDels, 1);
    }
    static bool IsTokenByte(char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte != 0x7F;
    }
    static constexpr uint64_t kDels = 0x7F7F7F7F7F7F7F7FULL;

    static uint64_t LoadWord(const char* bytes) {
        uint64_t word;
        std::memcpy(&word, bytes, sizeof(word));
        return word;
    }
    // Four bytes in the low half of a word.
    static uint64_t LoadHalfWord(const char* bytes) {
        uint32_t half;
        std::memcpy(&half, bytes, sizeof(half));
        return half;
    }
    // Every byte of a text of 1 to 8 bytes in one word, in at most two loads: two overlapping halves,
    // or for under four bytes the first, middle and last in the three lowest places and zeros above.
    // Texts of one length give the same word exactly when they hold the same bytes.
    static uint64_t LoadShortText(const char* bytes, std::size_t size) {
        if (size >= sizeof(uint32_t)) {
            return LoadHalfWord(bytes) | LoadHalfWord(bytes + size - 4) << 32;
        }
        const auto byte = [bytes](std::size_t index) { return uint64_t{static_cast<unsigned char>(bytes[index])}; };
        return byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
    }

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The 1 to 8 bytes in the last places of a word, the first of them in the lowest of those places,
    // and '0' in the places before them: the digits of a number behind leading zeros. The bytes are
    // loaded in at most two pieces whatever their count.
    static uint64_t LoadBehindZeros(const char* bytes, std::size_t size) {
        constexpr uint64_t kZeroDigits = 0x3030303030303030ULL;
        if (size == sizeof(uint64_t)) {
            return LoadWord(bytes);
        }
        uint64_t ordered = 0;
        if (size >= sizeof(uint32_t)) {
            ordered = LoadHalfWord(bytes) | (LoadHalfWord(bytes + size - 4) >> (8 * (8 - size))) << 32;
        } else {
            const auto at = [bytes](std::size_t index) {
                return uint64_t{static_cast<unsigned char>(bytes[index])} << (8 * index);
            };
            ordered = at(0) | at(size / 2) | at(size - 1);
        }
        return (ordered << (8 * (8 - size))) | (kZeroDigits >> (8 * size));
    }

    // Whether each byte is a digit: its high half is 3 and stays 3 when 6 is added to it.
    static bool AreEightDigits(uint64_t word) {
        constexpr uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0ULL;
        return ((word & kHighHalves) | (((word + 0x0606060606060606ULL) & kHighHalves) >> 4)) == 0x3333333333333333ULL;
    }

    // The number of a text of 1 to 8 bytes; false when one is not a digit.
    static bool TryReadUpToEightDigits(std::string_view text, uint64_t* value) {
        const uint64_t word = LoadBehindZeros(text.data(), text.size());
        if (!AreEightDigits(word)) {
            return false;
        }
        *value = EightDigitsValue(word);
        return true;
    }

    // The number of eight digits, the first in the lowest byte: pairs, then fours, then all eight are
    // put together, one multiplication each.
    static uint64_t EightDigitsValue(uint64_t word) {
        word = ((word & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
        word = ((word & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
        return ((word & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
    }
#endif

    // Inline: the readers compare short names, often several per field.
    static bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            char x = a[i];
            char y = b[i];
            if (x >= 'A' && x <= 'Z') {
                x = static_cast<char>(x - 'A' + 'a');
            }
            if (y >= 'A' && y <= 'Z') {
                y = static_cast<char>(y - 'A' + 'a');
            }
            if (x != y) {
                return false;
            }
        }
        return true;
    }

private:
    static bool HasLineBreakOrNulBytewise(std::string_view text) {
        for (const char c : text) {
            if (c == '\r' || c == '\n' || c == '\0') {
                return true;
            }
        }
        return false;
    }

public:
    template <typename T>
    static bool TryParseUnsigned(std::string_view text, T* value) {
        uint64_t parsed = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // Nearly every number of a description has at most eight digits: read without a call.
        if (!text.empty() && text.size() <= sizeof(uint64_t)) {
            if (!TryReadUpToEightDigits(text, &parsed) || parsed > std::numeric_limits<T>::max()) {
                return false;
            }
            *value = static_cast<T>(parsed);
            return true;
        }
#endif
        if (!TryParseUnsigned64(text, std::numeric_limits<T>::max(), &parsed)) {
            return false;
        }
        *value = static_cast<T>(parsed);
        return true;
    }

    // Digits only, at most maximum.
    static bool TryParseUnsigned64(std::string_view text, uint64_t maximum, uint64_t* value);

    // A finite number in decimal or exponent notation with an optional leading minus sign.
    static bool TryParseDouble(std::string_view text, double* value);

    static void AppendUnsigned(uint64_t value, std::string* text);
    static void AppendSigned(int64_t value, std::string* text);
    // The shortest fixed-point text that reads back to the same number; false for NaN and infinity.
    static bool TryAppendDouble(double value, std::string* text);
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin

// A refused piece of outside input: TAVRIN_SDP_PARSE_REPORT() << "Unable to ..." (see SdpParseReport).
#define TAVRIN_SDP_PARSE_REPORT()                                  \
    for (::tavrin::protocol::sdp::SdpParseReport tavrinSdpReport_( \
             []() -> ::tavrin::system::DebugAssertSite& {          \
                 static ::tavrin::system::DebugAssertSite site;    \
                 return site;                                      \
             }(),                                                  \
             __FILE__, __LINE__);                                  \
         tavrinSdpReport_.IsActive(); tavrinSdpReport_.Finish())   \
    tavrinSdpReport_.Stream() << "Error parsing sdp element: "
