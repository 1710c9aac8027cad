#include "Common/Network/IpAddress.h"

#include <array>

namespace tavrin {
namespace network {
namespace {

// Every received datagram builds an address, so unscoped addresses skip the library's formatted
// conversion (sprintf-based). The texts are the library's: dotted decimal for IPv4 and, for IPv6,
// the RFC 5952 form with the dotted tail of IPv4-mapped and IPv4-compatible addresses.
constexpr size_t kMaximumTextLength = 46;
constexpr char kHexDigits[] = "0123456789abcdef";

char* AppendDecimalByte(char* out, unsigned value) {
    if (value >= 100) {
        *out++ = static_cast<char>('0' + value / 100);
    }
    if (value >= 10) {
        *out++ = static_cast<char>('0' + value / 10 % 10);
    }
    *out++ = static_cast<char>('0' + value % 10);
    return out;
}

char* AppendDottedQuad(char* out, const unsigned char* bytes) {
    for (int i = 0; i < 4; ++i) {
        if (i != 0) {
            *out++ = '.';
        }
        out = AppendDecimalByte(out, bytes[i]);
    }
    return out;
}

char* AppendHexWord(char* out, unsigned word) {
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const unsigned digit = (word >> shift) & 0xf;
        if (digit != 0 || started || shift == 0) {
            *out++ = kHexDigits[digit];
            started = true;
        }
    }
    return out;
}

char* AppendIpv6(char* out, const std::array<unsigned char, 16>& bytes) {
    unsigned words[8];
    for (int i = 0; i < 8; ++i) {
        words[i] = (static_cast<unsigned>(bytes[2 * i]) << 8) | bytes[2 * i + 1];
    }
    // The longest run of zero words (the first of equal runs) is compressed, a lone zero word is not.
    int bestBase = -1;
    int bestLength = 0;
    for (int i = 0; i < 8;) {
        if (words[i] != 0) {
            ++i;
            continue;
        }
        int length = 0;
        while (i + length < 8 && words[i + length] == 0) {
            ++length;
        }
        if (length > bestLength) {
            bestBase = i;
            bestLength = length;
        }
        i += length;
    }
    if (bestLength < 2) {
        bestBase = -1;
    }
    for (int i = 0; i < 8; ++i) {
        if (bestBase != -1 && i >= bestBase && i < bestBase + bestLength) {
            if (i == bestBase) {
                *out++ = ':';
            }
            continue;
        }
        if (i != 0) {
            *out++ = ':';
        }
        if (i == 6 && bestBase == 0 && (bestLength == 6 || (bestLength == 5 && words[5] == 0xffff))) {
            return AppendDottedQuad(out, bytes.data() + 12);
        }
        out = AppendHexWord(out, words[i]);
    }
    if (bestBase != -1 && bestBase + bestLength == 8) {
        *out++ = ':';
    }
    return out;
}

std::string ToText(const boost::asio::ip::address& address) {
    char text[kMaximumTextLength];
    if (address.is_v4()) {
        const auto bytes = address.to_v4().to_bytes();
        return std::string(text, AppendDottedQuad(text, bytes.data()));
    }
    const auto v6 = address.to_v6();
    if (v6.scope_id() != 0) {
        // The scope shows as the library renders it (an interface name for link-local addresses).
        return address.to_string();
    }
    return std::string(text, AppendIpv6(text, v6.to_bytes()));
}

}  // namespace

IpAddress::IpAddress(const boost::asio::ip::address& address) : address_(address), text_(ToText(address)) {}

}  // namespace network
}  // namespace tavrin
