/*
 * Recovers a lost packet in two XOR passes over the packets that did arrive. The first runs over
 * the header bit strings and yields, among other fields, the lost packet's length; the second runs
 * over the media data and needs that length to size its buffer. The cache is filled after both
 * have succeeded.
 */
#include "Rtp/Fec/PayloadRecoveryCacheBuilder.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Rtp/Fec/FecHeaderWriter.h"
#include "Rtp/Fec/FecXor.h"
#include "Rtp/Fec/HeaderBitStringWriter.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// The associates must be all protected packets but the lost one; with another set the XOR yields
// meaningless fields. On false the cache is unchanged.
bool PayloadRecoveryCacheBuilder::TryBuildPayloadRecoveryCache(
    const FecMessage& message, uint64_t ssrc, const FecPayloadWithAssociatePayloads::AssociatePayloads& associates,
    PayloadRecoveryCache* cache) const {
    const size_t level0Size = message.level0Payload.GetTotalSize();
    uint8_t bits[HeaderRecoveryBitStream::kSize];
    // The XOR starts from the FEC header, which already combines the bit strings of the whole
    // protected set.
    FecHeaderWriter().WriteToBuffer(message.header, bits, FecHeaderWriteOption::kFecHeaderOnly);
    for (const auto& payload : associates) {
        if (!payload->HasMediaDataAsBuffer2()) {
            TAVRIN_DEBUG_ASSERT(false, "A payload protected by FEC for SSRC ["
                                           << ssrc << "] has no Buffer2 media data [" << *payload << "]");
            return false;
        }
        const size_t size = payload->GetBuffer2().GetTotalSize();
        // The level-0 payload is as long as the longest packet it protects, so a longer associate
        // cannot belong to it.
        if (size > level0Size) {
            TAVRIN_DEBUG_ASSERT(false, "The FEC payload buffer size ["
                                           << level0Size << "] is less than that of a payload it protects [" << size
                                           << "] for SSRC [" << ssrc << "]");
            return false;
        }
        HeaderBitStringWriter::XorInto(*payload, size, bits);
    }
    // Each associate has now cancelled its own share. If packets of 100 and 60 bytes were
    // protected, the header holds 100 ^ 60 = 88, and the received 100 turns that into 60.
    const HeaderRecoveryBitStream recoveredBits = HeaderRecoveryBitStreamReader::Read(bits);
    const size_t recoveredSize = recoveredBits.bufferLength;
    if (recoveredSize > level0Size) {
        TAVRIN_DEBUG_ASSERT(false, "Fec data recovery buffer size ["
                                       << level0Size << "] is less than the recovered data buffer size ["
                                       << recoveredSize << "] for SSRC [" << ssrc << "]");
        return false;
    }
    // The new bytes are not initialised, so the level-0 payload has to be copied in before
    // anything is XORed onto them.
    memory::Buffer2 recovered = bufferFactory_->CreateBuffer2ForOverwrite(
        recoveredSize, bufferFactory_->CalculateBufferCapacity(recoveredSize));
    if (recoveredSize > 0) {
        // One fragment from the factory: XOR straight into its bytes, only as far as the recovered length.
        uint8_t* const destination = recovered.GetFragment(0).GetBytes();
        memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(message.level0Payload), destination,
                                               0, recoveredSize);
        for (const auto& payload : associates) {
            const memory::Buffer2& data = payload->GetBuffer2();
            // A shorter packet counts as padded with zeros, which leave the remaining bytes as
            // they are; a longer one is cut at the recovered length.
            FecXor::XorInto(destination, memory::Buffer2View<const uint8_t*>(data),
                            std::min<size_t>(data.GetTotalSize(), recoveredSize));
        }
    }
    cache->headerRecoveryBitStream = recoveredBits;
    cache->recoveredData = std::move(recovered);
    return true;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
