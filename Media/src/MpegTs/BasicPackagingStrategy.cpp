/*
 * Cuts one media payload into MPEG-TS packets that together carry one PES unit. Packetize sets the
 * sink and the playback time, builds the PES header, and then sends either a single stuffed packet
 * or a first packet with a clock reference followed by continuation packets. Each packet goes
 * through SendPacket, which serializes it, passes it to the sink and advances the continuity
 * counter. That counter and the first time stamp seen are kept from one payload to the next, so
 * one instance serves one stream.
 */
#include "Media/MpegTs/BasicPackagingStrategy.h"

#include "Media/MpegTs/AdaptationFieldBuilder.h"
#include "Media/MpegTs/AdaptationFieldHelper.h"
#include "Media/MpegTs/HeaderBuilder.h"
#include "Media/MpegTs/PacketBuilder.h"
#include "Media/MpegTs/PacketHelper.h"
#include "Media/MpegTs/PacketizedElementaryStreamPacketBuilder.h"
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
constexpr size_t kBasicPackagingPacketRoom = parsing::PacketReader::kPacketSize - parsing::PacketReader::kHeaderSize;
// Nine fixed bytes and five for the presentation time stamp. The size sums in Packetize rely on
// the time stamp being set on the PES header.
constexpr size_t kBasicPackagingPesHeaderSize = 14;
// The most bytes after the adaptation field of a packet that still needs one.
constexpr size_t kBasicPackagingMostBytesOfLastPacket = kBasicPackagingPacketRoom - 1;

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

// Type and protocol must match as a pair: kVp8 marked as audio is refused. Packetize does not
// repeat this check.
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

// Reads the continuity counter at the time of the call, and SendPacket advances it. A header must
// therefore be created after the packet before it was sent.
parsing::PacketHeader BasicPackagingStrategy::CreateHeader(bool payloadUnitStart, bool adaptationFieldPresent) const {
    return HeaderBuilder()
        .WithContinuityCounter(continuityCounter_)
        .WithPacketId(packetId_)
        .WithPayloadUnitStartIndicator(payloadUnitStart)
        .WithPacketType(PacketType::kElementaryStream)
        .WithAdaptationFieldPresent(adaptationFieldPresent)
        .Build();
}

// Makes the field that pads a packet to its full size; n counts everything after the field, PES
// header included. For n = 154 the stuffing is 28, and 2 + 28 + 154 = 184. For n = 182 the
// stuffing is 0. For n = 183 there is no room for a flags byte, so the length byte alone fills the
// gap.
parsing::AdaptationField BasicPackagingStrategy::CreateAdaptationFieldForLastPacketInGroupToPacket(size_t n) const {
    TAVRIN_CHECK(n < kBasicPackagingPacketRoom, "[" << *this << "]: payload size [" << n
                                                    << "] of the last packet in a group should be less than ["
                                                    << kBasicPackagingMostBytesOfLastPacket << "]");
    if (n == kBasicPackagingMostBytesOfLastPacket) {
        // The one-byte field of length 0.
        return parsing::AdaptationField();
    }
    return AdaptationFieldBuilder()
        .WithStuffingBytesCount(AdaptationFieldHelper::CalculateStuffingBytesCount(n))
        .WithElementaryStreamPriorityIndicator(true)
        .Build();
}

void BasicPackagingStrategy::Packetize(const std::shared_ptr<const pipeline::Payload>& payload,
                                       const PacketSink& sink) {
    // Holds both arguments by reference, so it is usable only until Packetize returns; the next
    // call replaces it. Each outgoing payload is built from the source payload with protocol and
    // data replaced.
    packetSink_ = [&payload, &sink](const std::shared_ptr<const memory::IBuffer>& buffer) {
        sink(pipeline::PayloadBuilder(payload)
                 .WithMediaProtocol(MediaProtocol::kMp2t)
                 .WithMediaData(buffer)
                 .BuildPayloadWithMoving());
    };
    // The first payload sets the zero point of the stream. If it is stamped 5000000 us, one
    // stamped 5020000 us plays at 20000 us, which is 1800 ticks of the 90 kHz clock.
    if (!initialPlaybackTime_) {
        initialPlaybackTime_ = payload->GetTimeStamp();
    }
    playbackTime_ = payload->GetTimeStamp() - *initialPlaybackTime_;
    const uint64_t pts = PresentationTimestampHelper::ConvertMicrosecondsTo90kHz(playbackTime_);

    const std::shared_ptr<const memory::IBuffer>& data = payload->GetMediaData();
    const size_t size = data->GetSize();
    const parsing::pes::Packet pes = PacketizedElementaryStreamPacketBuilder()
                                         .WithStreamId(streamId_)
                                         .WithPayloadSize(size)
                                         .WithPresentationTimestamp(pts)
                                         .Build();

    // Up to 169 bytes of data fit here, as 169 + 14 = 183. This path sends no clock reference.
    if (size + kBasicPackagingPesHeaderSize <= kBasicPackagingMostBytesOfLastPacket) {
        PacketBuilder builder;
        builder.WithHeader(CreateHeader(true, true))
            .WithAdaptationField(CreateAdaptationFieldForLastPacketInGroupToPacket(size + kBasicPackagingPesHeaderSize))
            .WithPacketizedElementaryStreamPacket(pes)
            .WithPacketType(PacketType::kElementaryStream)
            .AddPayload(data);
        SendPacket(builder.Build());
        return;
    }

    PacketBuilder first;
    first.WithHeader(CreateHeader(true, true))
        .WithAdaptationField(
            AdaptationFieldBuilder()
                .WithProgramClockReference(PresentationTimestampHelper::CreateProgramClockReference(pts))
                .WithRandomAccessIndicator(true)
                .WithElementaryStreamPriorityIndicator(true)
                .Build())
        .WithPacketizedElementaryStreamPacket(pes)
        .WithPacketType(PacketType::kElementaryStream);
    // The field takes 8 bytes with its length byte, the PES header 14, which leaves 184 - 22 = 162
    // for data. At least 170 bytes reach this point, so the slice stays within the data.
    const size_t firstChunk = first.GetPacketFreeCapacity();
    first.AddPayload(data->Slice(0, firstChunk));
    SendPacket(first.Build());

    size_t offset = firstChunk;
    while (offset < size) {
        const size_t left = size - offset;
        PacketBuilder packet;
        packet.WithPacketType(PacketType::kElementaryStream);
        // A full packet has no adaptation field; a shorter rest needs one to fill the packet. For
        // 500 bytes of data the first packet takes 162, the next 184, and the last carries 154
        // with 28 stuffing bytes.
        if (left >= kBasicPackagingPacketRoom) {
            packet.WithHeader(CreateHeader(false, false));
        } else {
            packet.WithHeader(CreateHeader(false, true))
                .WithAdaptationField(CreateAdaptationFieldForLastPacketInGroupToPacket(left));
        }
        const size_t chunk = std::min(packet.GetPacketFreeCapacity(), left);
        packet.AddPayload(data->Slice(offset, chunk));
        SendPacket(packet.Build());
        offset += chunk;
    }
}

// Advances the counter only after a packet was handed to the sink, so one that could not be
// serialized uses up no counter value.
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
