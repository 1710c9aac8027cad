#include "Master/ApplicationTrackMessage.h"

#include "Pipeline/PayloadInfo.h"

#include <array>

namespace tavrin {
namespace webrtc {
namespace master {

memory::Buffer2 ApplicationTrackMessage::Write(const pipeline::Payload& message,
                                               const std::shared_ptr<const memory::BufferFactory>& factory) {
    // One allocation holds the header bytes and their control block.
    auto block = std::make_shared<std::array<uint8_t, kHeaderSize>>();
    uint8_t* header = block->data();
    const uint8_t payloadType = message.GetPayloadInfo().GetMediaType() == pipeline::MediaType::kRtp
                                    ? message.GetPayloadInfo().GetRtpInfo().type
                                    : 0;
    const uint16_t sequenceNumber = message.GetRtpSequenceNumber();
    const auto timeStamp = static_cast<uint32_t>(message.GetRtpTimeStamp() & 0xffffffffu);
    const auto ssrc = static_cast<uint32_t>(message.GetPayloadIdentifier().GetValue() & 0xffffffffu);
    header[0] = 0x80;
    header[1] =
        static_cast<uint8_t>((message.GetMarker() == pipeline::MediaMarker::kNone ? 0 : 0x80) | (payloadType & 0x7f));
    header[2] = static_cast<uint8_t>(sequenceNumber >> 8);
    header[3] = static_cast<uint8_t>(sequenceNumber);
    for (int i = 0; i < 4; ++i) {
        header[4 + i] = static_cast<uint8_t>(timeStamp >> (24 - 8 * i));
        header[8 + i] = static_cast<uint8_t>(ssrc >> (24 - 8 * i));
    }
    memory::Buffer2 outer(memory::BufferFragment(std::shared_ptr<uint8_t>(block, header), kHeaderSize, kHeaderSize, 0));
    memory::Buffer2 carried = message.HasMediaDataAsBuffer2() ? message.GetBuffer2().CreateShallowCopy()
                                                              : message.GetMediaData()->AsBuffer2(factory, false);
    return memory::Buffer2::CompositeWithMove(false, factory, std::move(outer), std::move(carried));
}

bool ApplicationTrackMessage::TryReadCarriedPacket(const std::shared_ptr<const memory::IBuffer>& message,
                                                   std::shared_ptr<const memory::IBuffer>* carried) {
    if (message == nullptr) {
        return false;
    }
    const size_t size = message->GetSize();
    if (size < kHeaderSize) {
        return false;
    }
    const uint8_t first = message->GetUInt8(0);
    if ((first >> 6) != 2) {
        return false;
    }
    size_t header = kHeaderSize + 4u * (first & 0x0fu);
    if ((first & 0x10u) != 0) {
        if (header + 4 > size) {
            return false;
        }
        header += 4 + 4u * message->GetUInt16(header + 2);
    }
    size_t padding = 0;
    if ((first & 0x20u) != 0) {
        padding = message->GetUInt8(size - 1);
        if (padding == 0) {
            return false;
        }
    }
    if (header + padding > size) {
        return false;
    }
    *carried = message->Slice(header, size - header - padding);
    return true;
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
