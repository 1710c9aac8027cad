/*
 * Extracts the RED block header byte that follows the header extension in a payload's media data;
 * redPayload is written on success alone.
 */
#include "Rtp/Fec/RedPayloadReader.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

bool RedPayloadReader::TryReadRedPayload(const pipeline::Payload& payload, RedPayload* redPayload) const {
    const pipeline::rtp::RtpPayloadInfo& info = payload.GetPayloadInfo().GetRtpInfo();
    if (info.type != redPayloadType_ || !payload.HasMediaDataAsBuffer2()) {
        return false;
    }
    const memory::Buffer2& data = payload.GetBuffer2();
    // At least one byte must follow the extension: with 8 extension bytes, 9 bytes of data are
    // enough and the byte at index 8 is read.
    if (data.GetTotalSize() <= info.extensionHeaderSize) {
        return false;
    }
    uint8_t blockHeader = 0;
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(data), &blockHeader,
                                           info.extensionHeaderSize, 1);
    redPayload->redPacketType = redPayloadType_;
    // Stored whole, top bit included.
    redPayload->encodedMediaPacketType = blockHeader;
    return true;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
