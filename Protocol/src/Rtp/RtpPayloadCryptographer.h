#pragma once

#include "Common/Crypto/ICipher.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// AES counter mode over the encrypted portion of SRTP and SRTCP packets (RFC 3711 section 4.1.1).
// The key stream starts at the initial counter block
//
//    0                   1                   2                   3
//    0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |                  session salt (bytes 0-3)                     |
//   +---------------------------------------------------------------+
//   |            session salt (bytes 4-7) XOR SSRC                  |
//   +-------------------------------+-------------------------------+
//   |  salt (8-9) XOR index (47-32) |  salt (10-11) XOR index(31-16)|
//   +-------------------------------+-------------------------------+
//   |  salt (12-13) XOR index(15-0) |        block counter (0)      |
//   +-------------------------------+-------------------------------+
//
// that is (k_s * 2^16) XOR (SSRC * 2^64) XOR (i * 2^16), with i the 48-bit SRTP index
// (ROC * 2^16 + SEQ) or the 31-bit SRTCP index. Knows nothing of packet layout; holds no key. One
// operation at a time: the cipher keeps one context and the counter block is reused.
class RtpPayloadCryptographer {
public:
    static constexpr size_t kCounterBlockLength = 16;
    static constexpr size_t kMaximumSaltLength = 14;

    RtpPayloadCryptographer(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                            std::shared_ptr<tavrin::crypto::ICipher> cipher);

    // Writes the counter block into the first 16 bytes of iv. Throws for a salt above 14 bytes or
    // an iv below 16.
    void CalculateIv(const memory::Buffer2View<const uint8_t*>& salt, const parsing::RtpSsrc& ssrc, uint64_t index,
                     const memory::Buffer2View<uint8_t*>& iv) const;

    // The encrypted payload in a new buffer.
    memory::Buffer2 EncryptPacket(const memory::Buffer2View<const uint8_t*>& payload, const parsing::RtpSsrc& ssrc,
                                  uint64_t index, const memory::Buffer2View<const uint8_t*>& key,
                                  const memory::Buffer2View<const uint8_t*>& salt) const;
    // Encrypts into the caller's buffers and allocates nothing: iv receives the counter block,
    // output (one contiguous run of the cipher's workspace length) the cipher text. Returns the
    // bytes written.
    size_t EncryptPacket(const memory::Buffer2View<const uint8_t*>& payload, const parsing::RtpSsrc& ssrc,
                         uint64_t index, const memory::Buffer2View<const uint8_t*>& key,
                         const memory::Buffer2View<const uint8_t*>& salt, const memory::Buffer2View<uint8_t*>& iv,
                         const memory::Buffer2View<uint8_t*>& output) const;
    // The decrypted payload. The cipher hands out one block that it takes back once the caller
    // drops it, so a caller that drops each plaintext before the next allocates nothing.
    memory::Buffer2 DecryptPacket(const memory::Buffer2View<const uint8_t*>& payload, const parsing::RtpSsrc& ssrc,
                                  uint64_t index, const memory::Buffer2View<const uint8_t*>& key,
                                  const memory::Buffer2View<const uint8_t*>& salt) const;

    // Decrypts the payload where it lies (counter mode runs the same both ways) and allocates nothing.
    void DecryptPacketInPlace(const memory::Buffer2View<uint8_t*>& payload, const parsing::RtpSsrc& ssrc,
                              uint64_t index, const memory::Buffer2View<const uint8_t*>& key,
                              const memory::Buffer2View<const uint8_t*>& salt) const;

    // Encrypts the payload where it lies and allocates nothing; the same key stream as DecryptPacketInPlace.
    void EncryptPacketInPlace(const memory::Buffer2View<uint8_t*>& payload, const parsing::RtpSsrc& ssrc,
                              uint64_t index, const memory::Buffer2View<const uint8_t*>& key,
                              const memory::Buffer2View<const uint8_t*>& salt) const;

    // The output room EncryptPacket needs for length input bytes: at least one cipher block.
    size_t GetWorkspaceLength(size_t length) const;

private:
    static int CheckedLength(const memory::Buffer2View<const uint8_t*>& payload);
    static void CheckWritten(size_t length, size_t written);

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<tavrin::crypto::ICipher> cipher_;
    // The counter block of the operations that take none from the caller; rewritten by each.
    const memory::Buffer2 counterBlock_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
