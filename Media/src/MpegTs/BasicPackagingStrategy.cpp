#include "Media/MpegTs/BasicPackagingStrategy.h"

#include "Media/MpegTs/PacketHelper.h"
#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/MpegTs/PresentationTimestampHelper.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;

// Room after the 4-byte header.
constexpr size_t kPacketRoom = parsing::PacketReader::kPacketSize - parsing::PacketReader::kHeaderSize;
constexpr size_t kPesHeaderSize = 14;
// Length byte, flags byte and PCR.
constexpr size_t kAdaptationFieldWithPcrSize = 8;
// The most bytes after the adaptation field of a packet that still needs one.
constexpr size_t kMostBytesOfLastPacket = kPacketRoom - 1;
// A PES_packet_length counts the 8 bytes of the header after it; above 65535 it is 0.
constexpr size_t kPesLengthOverhead = 8;

}  // namespace

BasicPackagingStrategy::BasicPackagingStrategy(uint16_t packetId, parsing::psi::pmt::ElementaryStream streamType,
                                               const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                               const std::shared_ptr<logging::Logger>& logger)
    : packetId_(packetId), streamType_(streamType), bufferFactory_(bufferFactory), logger_(logger) {}

void BasicPackagingStrategy::Print(std::ostream* stream) const {
    *stream << "BasicPackagingStrategy["
            << "initialPlaybackTime_=[";
    if (initialPlaybackTime_) {
        *stream << "@" << initialPlaybackTime_->count() << "us";
    } else {
        *stream << "N/A";
    }
    *stream << "],"
            << "playbackTime_=[" << playbackTime_.count() << "us"
            << "]"
            << "streamType_=[" << streamType_ << "]"
            << "]";
}

bool BasicPackagingStrategy::IsSupportedFormat(const std::shared_ptr<const pipeline::Payload>& payload) {
    const MediaProtocol protocol = payload->GetMediaProtocol();
    switch (payload->GetMediaType()) {
        case MediaType::kVideo:
            return protocol == MediaProtocol::kVp8;
        case MediaType::kAudio:
            return protocol == MediaProtocol::kOpus || protocol == MediaProtocol::kMp4aLatm;
        default:
            return false;
    }
}

parsing::PacketHeader BasicPackagingStrategy::CreateHeader(bool payloadUnitStart, bool adaptationFieldPresent) const {
    parsing::PacketHeader header;
    header.syncByte = parsing::PacketReader::kSyncByte;
    header.payloadUnitStartIndicator = payloadUnitStart;
    header.packetId = static_cast<uint16_t>(packetId_ & 0x1FFF);
    header.adaptationFieldControl = adaptationFieldPresent ? 3 : 1;
    header.continuityCounter = continuityCounter_;
    return header;
}

parsing::AdaptationField BasicPackagingStrategy::CreateAdaptationFieldForLastPacketInGroupToPacket(size_t n) const {
    TAVRIN_CHECK(n < kPacketRoom, "[" << *this << "]: payload size [" << n
                                      << "] of the last packet in a group should be less than ["
                                      << kMostBytesOfLastPacket << "]");
    parsing::AdaptationField field;
    if (n == kMostBytesOfLastPacket) {
        return field;
    }
    // Length byte and flags byte, then stuffing up to the packet's end.
    field.stuffingBytesCount = kPacketRoom - 2 - n;
    field.header.adaptationFieldLength = static_cast<uint8_t>(1 + field.stuffingBytesCount);
    field.header.elementaryStreamPriorityIndicator = true;
    return field;
}

void BasicPackagingStrategy::Packetize(const std::shared_ptr<const pipeline::Payload>& payload,
                                       const PacketSink& sink) {
    packetSink_ = [&payload, &sink](const std::shared_ptr<const memory::IBuffer>& buffer) {
        sink(pipeline::PayloadBuilder(payload)
                 .WithMediaProtocol(MediaProtocol::kMp2t)
                 .WithMediaData(buffer)
                 .BuildPayloadWithMoving());
    };
    if (!initialPlaybackTime_) {
        initialPlaybackTime_ = payload->GetTimeStamp();
    }
    playbackTime_ = payload->GetTimeStamp() - *initialPlaybackTime_;
    const uint64_t pts = PresentationTimestampHelper::ConvertMicrosecondsTo90kHz(playbackTime_);

    const std::shared_ptr<const memory::IBuffer>& data = payload->GetMediaData();
    const size_t size = data->GetSize();
    parsing::pes::Packet pes;
    pes.streamId = streamId_;
    pes.packetLength = size + kPesLengthOverhead < 65536 ? static_cast<uint16_t>(size + kPesLengthOverhead) : 0;
    pes.hasOptionalHeader = true;
    pes.optionalHeaderFlags = 0x80;
    pes.ptsDtsIndicatorAndFlags = 0x80;
    pes.headerDataLength = 5;
    pes.presentationTimestamp = pts;

    if (size + kPesHeaderSize <= kMostBytesOfLastPacket) {
        parsing::Packet packet;
        packet.header = CreateHeader(true, true);
        packet.adaptationField = CreateAdaptationFieldForLastPacketInGroupToPacket(size + kPesHeaderSize);
        packet.packetizedElementaryStreamPacket = pes;
        packet.payloads.emplace(1, data);
        SendPacket(std::move(packet));
        return;
    }

    parsing::Packet first;
    first.header = CreateHeader(true, true);
    parsing::AdaptationField field;
    field.header.adaptationFieldLength = kAdaptationFieldWithPcrSize - 1;
    field.header.programClockReferenceFlag = true;
    field.header.randomAccessIndicator = true;
    field.header.elementaryStreamPriorityIndicator = true;
    field.programClockReference = PresentationTimestampHelper::CreateProgramClockReference(pts);
    first.adaptationField = field;
    first.packetizedElementaryStreamPacket = pes;
    const size_t firstChunk = kPacketRoom - kAdaptationFieldWithPcrSize - kPesHeaderSize;
    first.payloads.emplace(1, data->Slice(0, firstChunk));
    SendPacket(std::move(first));

    size_t offset = firstChunk;
    while (offset < size) {
        const size_t left = size - offset;
        const size_t chunk = std::min(kPacketRoom, left);
        parsing::Packet packet;
        if (left >= kPacketRoom) {
            packet.header = CreateHeader(false, false);
        } else {
            packet.header = CreateHeader(false, true);
            packet.adaptationField = CreateAdaptationFieldForLastPacketInGroupToPacket(left);
        }
        packet.payloads.emplace(1, data->Slice(offset, chunk));
        SendPacket(std::move(packet));
        offset += chunk;
    }
}

void BasicPackagingStrategy::SendPacket(parsing::Packet&& packet) {
    const auto buffer = PacketHelper::TryCreatePayloadMediaData(packet, bufferFactory_);
    if (!buffer) {
        TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: a generated packet is malformed and can not be sent";
        return;
    }
    packetSink_(*buffer);
    continuityCounter_ = PacketHelper::IncrementContinuityCounterValue(continuityCounter_);
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
