#pragma once

#include "ProtocolTest/Stun/StunTestBytes.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <boost/crc.hpp>

#include <cstdint>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {

// MESSAGE-INTEGRITY and FINGERPRINT computed straight from RFC 5389 with independent libraries (the TLS
// library's one-shot HMAC, Boost's CRC), to check the codec's own computations against.
struct StunReference {
    // HMAC-SHA1 of the bytes before MESSAGE-INTEGRITY at integrityOffset, the length field set to end
    // with that attribute.
    static Bytes MessageIntegrity(const Bytes& message, size_t integrityOffset, const std::string& key) {
        Bytes input(message.begin(), message.begin() + integrityOffset);
        const size_t length = integrityOffset + 24 - 20;
        input[2] = static_cast<uint8_t>(length >> 8);
        input[3] = static_cast<uint8_t>(length);
        Bytes out(EVP_MAX_MD_SIZE);
        unsigned int outLength = 0;
        HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), input.data(), input.size(), out.data(), &outLength);
        out.resize(outLength);
        return out;
    }

    // CRC-32 of every byte before the last eight, XOR 0x5354554E.
    static uint32_t Fingerprint(const Bytes& message) {
        boost::crc_32_type crc;
        crc.process_bytes(message.data(), message.size() - 8);
        return crc.checksum() ^ 0x5354554E;
    }

    // The long-term key MD5(user ":" realm ":" password), as a byte string.
    static std::string LongTermKey(const std::string& user, const std::string& realm, const std::string& password) {
        const std::string text = user + ":" + realm + ":" + password;
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
        return std::string(reinterpret_cast<const char*>(digest), length);
    }

    // The message with its MESSAGE-INTEGRITY (when integrityOffset is not 0) and FINGERPRINT (when the
    // message ends with one) values computed afresh.
    static Bytes Reseal(Bytes message, size_t integrityOffset, const std::string& key) {
        if (integrityOffset != 0) {
            const Bytes integrity = MessageIntegrity(message, integrityOffset, key);
            std::copy(integrity.begin(), integrity.end(), message.begin() + integrityOffset + 4);
        }
        const size_t size = message.size();
        if (size >= 28 && message[size - 8] == 0x80 && message[size - 7] == 0x28) {
            const uint32_t fingerprint = Fingerprint(message);
            for (int i = 0; i < 4; ++i) {
                message[size - 4 + i] = static_cast<uint8_t>(fingerprint >> (24 - 8 * i));
            }
        }
        return message;
    }
};

}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
