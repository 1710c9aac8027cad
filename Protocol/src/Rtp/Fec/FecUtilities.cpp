/*
 * Stateless helpers for FEC carried inside RED packets. IsFecPacket classifies a payload,
 * TryGetFecPayloadBuffer cuts out the FEC bytes, and WidenSequenceNumberBase puts the 16-bit base
 * of an FEC packet on the 64-bit sequence number line.
 */
#include "Protocol/Rtp/Fec/FecUtilities.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Expects an RTP payload, since the RTP info is read without a media type test. A packet that is
// not RED is rejected before its media data is touched.
bool FecUtilities::IsFecPacket(const pipeline::Payload& payload, const sdp::SdpRtpPayloadType& redPayloadType,
                               const sdp::SdpRtpPayloadType& fecPayloadType) {
    const pipeline::rtp::RtpPayloadInfo& info = payload.GetPayloadInfo().GetRtpInfo();
    if (info.type != redPayloadType) {
        return false;
    }
    const uint64_t offset = static_cast<uint64_t>(info.headerSize) + info.extensionHeaderSize;
    uint8_t blockHeader = 0;
    // Media data may be held in either of two buffer kinds; a payload with neither counts as not
    // FEC.
    if (payload.HasMediaDataAsBuffer2()) {
        const memory::Buffer2& data = payload.GetBuffer2();
        if (data.GetTotalSize() <= offset) {
            return false;
        }
        memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(data), &blockHeader,
                                               static_cast<size_t>(offset), 1);
    } else if (payload.HasMediaDataAsIBuffer()) {
        const std::shared_ptr<const memory::IBuffer>& data = payload.GetMediaData();
        if (data->GetSize() <= offset) {
            return false;
        }
        blockHeader = data->GetUInt8(static_cast<size_t>(offset));
    } else {
        return false;
    }
    // The whole byte is compared, so a block header with its top bit set does not match a type
    // below 128.
    return blockHeader == fecPayloadType;
}

// Skips the header extension and the one-byte RED block header: with an 8-byte extension and 100
// bytes of data, the result starts at byte 9 and has 91 bytes. On false, fecPacket is left alone.
bool FecUtilities::TryGetFecPayloadBuffer(const pipeline::Payload& payload, memory::Buffer2* fecPacket) {
    const memory::Buffer2& data = payload.GetBuffer2();
    const uint64_t extensionSize = payload.GetPayloadInfo().GetRtpInfo().extensionHeaderSize;
    const uint64_t size = data.GetTotalSize();
    if (size <= extensionSize) {
        TAVRIN_DEBUG_ASSERT(false, "Payload data buffer size ["
                                       << size << "] is less than start location of fec payload buffer ["
                                       << extensionSize + 1 << "]");
        return false;
    }
    *fecPacket = memory::Buffer2(memory::Buffer2View<const uint8_t*>(data, static_cast<size_t>(extensionSize + 1),
                                                                     static_cast<size_t>(size - extensionSize - 1)));
    return true;
}

// The base is the lowest protected number, so it is placed at or before the FEC packet. For 65541
// (low bits 5) and base 65530 the cycle before is taken, giving 65530; for 131082 (low bits 10)
// and base 4 the cycle stays, giving 131076.
uint64_t FecUtilities::WidenSequenceNumberBase(uint64_t fecSequenceNumber, uint16_t base) {
    constexpr uint64_t kCycle = 65536;
    uint64_t reference = fecSequenceNumber;
    if ((fecSequenceNumber & 0xffffu) < base) {
        // The base lies in the cycle before; a sequence number without an earlier cycle keeps cycle 0.
        reference = fecSequenceNumber >= kCycle ? fecSequenceNumber - kCycle : 0;
    }
    return (reference & ~uint64_t{0xffff}) | base;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
