#include "Sdp/SdpFingerprintAttributeValueCodec.h"

#include "Protocol/Sdp/SdpFingerprintAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

// RFC 8122, section 5: the hash functions a fingerprint names, with the bytes of their digests.
struct HashLength {
    std::string_view name;
    size_t bytes;
};

constexpr HashLength kHashLengths[] = {
    {"sha-1", 20}, {"sha-224", 28}, {"sha-256", 32}, {"sha-384", 48}, {"sha-512", 64}, {"md5", 16}, {"md2", 16},
};

// The digest length of a known hash function (names are case-insensitive), or 0.
size_t DigestLength(std::string_view hashFunction) {
    for (const auto& known : kHashLengths) {
        if (SdpParseUtilities::EqualsIgnoreCase(known.name, hashFunction)) {
            return known.bytes;
        }
    }
    return 0;
}

// Without branches: digits and letters alternate at random in a digest.
bool IsHexDigit(char c) {
    const auto lower = static_cast<unsigned char>(c | 0x20);
    return (static_cast<unsigned char>(c - '0') <= 9) | (static_cast<unsigned char>(lower - 'a') <= 'f' - 'a');
}

// "2HEX *(":" 2HEX)" of exactly the given number of bytes. Lower-case digits are taken too: they
// occur in the wild, and the bytes they name are the same. Every byte is looked at, with one branch
// per byte of the digest.
bool IsHexBytes(std::string_view text, size_t bytes) {
    if (text.size() != bytes * 3 - 1) {
        return false;
    }
    bool valid = IsHexDigit(text[0]) & IsHexDigit(text[1]);
    for (size_t index = 2; index < text.size(); index += 3) {
        valid &= (text[index] == ':') & IsHexDigit(text[index + 1]) & IsHexDigit(text[index + 2]);
    }
    return valid;
}

}  // namespace

bool SdpFingerprintAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                                std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view hashFunction;
    std::string_view fingerprint;
    if (!SdpParseUtilities::TrySplit(value, ' ', &hashFunction, &fingerprint)) {
        TAVRIN_SDP_PARSE_REPORT() << "Expected to find delimiter [ ] in fingerprint [" << value
                                  << "] starting at index [0]";
        return false;
    }
    if (!SdpParseUtilities::IsToken(hashFunction) || !SdpParseUtilities::IsToken(fingerprint)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read fingerprint [" << value << "]";
        return false;
    }
    const size_t digestLength = DigestLength(hashFunction);
    if (digestLength == 0) {
        TAVRIN_SDP_PARSE_REPORT() << "Unknown hash function [" << hashFunction << "] in fingerprint [" << value << "]";
        return false;
    }
    if (!IsHexBytes(fingerprint, digestLength)) {
        TAVRIN_SDP_PARSE_REPORT() << "Fingerprint [" << value << "] is not [" << digestLength
                                  << "] colon-separated hex bytes";
        return false;
    }
    SdpFingerprintAttributeValueContent content;
    content.HashFunction = SdpStringEnum<SdpMessageDigestType>::FromText(hashFunction);
    content.Fingerprint = SdpParseUtilities::ToText(fingerprint);
    *result = MakeSdpValue<SdpFingerprintAttributeValue>(std::move(content));
    return true;
}

bool SdpFingerprintAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* fingerprint = dynamic_cast<const SdpFingerprintAttributeValue*>(&value);
    if (fingerprint == nullptr) {
        return false;
    }
    const auto& content = fingerprint->GetContent();
    if (!SdpParseUtilities::IsToken(content.HashFunction.GetText()) ||
        !SdpParseUtilities::IsToken(content.Fingerprint)) {
        return false;
    }
    text->append(content.HashFunction.GetText());
    text->push_back(' ');
    text->append(content.Fingerprint);
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
