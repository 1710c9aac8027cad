#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Payload.h"
#include "Rtp/RtpKeychain.h"
#include "Rtp/RtpPayloadCryptographer.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// What the encrypting and decrypting stages share: the clear part kept, the portion between header
// and footer run through AES counter mode under the SRTCP key and salt of the index.
class RtcpCipherStage {
public:
    // The payload's data with its header kept, its portion encrypted or decrypted and its footer
    // dropped. Throws unless the payload's header and footer sizes lie within its data.
    static memory::Buffer2 Transform(const memory::BufferFactory& bufferFactory,
                                     rtp::RtpPayloadCryptographer& cryptographer, rtp::RtpKeychain& keychain,
                                     const pipeline::Payload& payload, uint64_t index, bool encrypt, bool transform);
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
