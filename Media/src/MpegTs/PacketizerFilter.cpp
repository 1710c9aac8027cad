/*
 * Turns media payloads into MPEG-TS packets and weaves the PAT and PMT into them, so that a
 * receiver can join in midstream. ApplyFilter passes control payloads through, drops unsupported
 * formats and hands the rest to the strategy, which calls back with each transport packet. The
 * callback sends a PAT and PMT pair first when one is due, then the packet itself. Control and
 * elementary stream packets share one sequence number, so numbers must be taken in the order in
 * which payloads reach the sink.
 */
#include "Media/MpegTs/PacketizerFilter.h"

#include "Media/MpegTs/PacketFactory.h"
#include "Media/MpegTs/PacketHelper.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <chrono>
#include <ostream>
#include <utility>

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

constexpr uint16_t kPacketizerFilterProgramMapPid = 35;
// Without key frames, the pair goes out ahead of every 40th elementary stream packet.
constexpr size_t kPacketizerFilterPacketsBetweenControlPackets = 40;

// The marker is a bit mask, so it is tested with an and, not compared. Both media types are
// checked first because the video info is read only from a payload info of the video kind.
bool IsVideoKeyFrame(const pipeline::Payload& payload) {
    const pipeline::PayloadInfo& info = payload.GetPayloadInfo();
    return payload.GetMediaType() == pipeline::MediaType::kVideo &&
           info.GetMediaType() == pipeline::MediaType::kVideo &&
           (static_cast<uint8_t>(info.GetVideoInfo().marker) &
            static_cast<uint8_t>(pipeline::video::VideoMediaMarker::kKeyFrame)) != 0;
}

}  // namespace

PacketizerFilter::PacketizerFilter(std::unique_ptr<IPackagingStrategy> strategy,
                                   const std::shared_ptr<logging::Logger>& logger,
                                   const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
    : strategy_(std::move(strategy)), logger_(logger), bufferFactory_(bufferFactory) {}

void PacketizerFilter::Print(std::ostream* stream) const {
    *stream << "PacketizerFilter["
            << "elementaryStreamPacketCounter_=[" << elementaryStreamPacketCounter_ << "],"
            << "needToSendControlPackets_=[" << (needToSendControlPackets_ ? 1 : 0) << "]"
            << "]";
}

// The sink is captured by reference in the callback, so the strategy must call it before Packetize
// returns and must not keep it.
void PacketizerFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                   const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    if (!strategy_->IsSupportedFormat(payload)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(2))
            << "[" << *this << "]: an unsupported payload: [" << *payload << "]";
        return;
    }
    strategy_->Packetize(payload, [this, &sink](const std::shared_ptr<pipeline::Payload>& packet) {
        SendElementaryStreamPacket(packet, sink);
    });
}

void PacketizerFilter::SendElementaryStreamPacket(const std::shared_ptr<pipeline::Payload>& packet,
                                                  const pipeline::SharedPayloadSinkHandler& sink) {
    // Equality is enough, since reaching the limit sends or tries the pair in this same call and
    // sets the counter back to 0.
    if (++elementaryStreamPacketCounter_ == kPacketizerFilterPacketsBetweenControlPackets) {
        needToSendControlPackets_ = true;
    }
    // A decoder can start at a key frame, so the tables are put right before it regardless of the
    // count.
    if (IsVideoKeyFrame(*packet)) {
        needToSendControlPackets_ = true;
    }
    if (needToSendControlPackets_) {
        const auto pat =
            TryCreatePayload(packet, PacketFactory::CreatePatPacket(programSpecificInformationContinuityCounter_,
                                                                    kPacketizerFilterProgramMapPid));
        // The PAT is held back until the PMT exists too, as either table alone doesn't lead a
        // receiver to the stream.
        if (!pat) {
            TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: a program association table payload wasn't created";
        } else {
            const auto pmt = TryCreatePayload(
                packet, PacketFactory::CreatePmtPacket(programSpecificInformationContinuityCounter_,
                                                       kPacketizerFilterProgramMapPid, strategy_->GetPacketId(),
                                                       strategy_->GetElementaryStream()));
            if (!pmt) {
                TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: a program map table payload wasn't created";
            } else {
                // The PAT took its sequence number first, so it has to be sent first: PAT n, PMT n
                // + 1, then the media packet n + 2.
                sink(*pat);
                sink(*pmt);
                // One counter serves both tables: they are on different packet ids but sent in
                // pairs, so each id sees steps of one. It advances only after a sent pair, so a
                // failed attempt leaves no gap.
                programSpecificInformationContinuityCounter_ =
                    PacketHelper::IncrementContinuityCounterValue(programSpecificInformationContinuityCounter_);
            }
        }
        // Cleared after a failure as well, so the next attempt waits for a key frame or another 40
        // packets instead of repeating on each packet.
        needToSendControlPackets_ = false;
        elementaryStreamPacketCounter_ = 0;
    }
    sink(pipeline::PayloadBuilder(packet).WithSequenceNumber(sequenceNumber_++).BuildPayloadWithMoving());
}

// Builds the control payload from the media packet about to be sent, replacing its protocol, data
// and sequence number. A number is taken only once serialization has succeeded.
boost::optional<std::shared_ptr<pipeline::Payload>> PacketizerFilter::TryCreatePayload(
    const std::shared_ptr<pipeline::Payload>& model, parsing::Packet&& packet) {
    const auto buffer = PacketHelper::TryCreatePayloadMediaData(packet, bufferFactory_);
    if (!buffer) {
        TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: a generated control packet is malformed and can not be sent";
        return boost::none;
    }
    return pipeline::PayloadBuilder(model)
        .WithMediaProtocol(pipeline::MediaProtocol::kMp2t)
        .WithMediaData(std::shared_ptr<const memory::IBuffer>(*buffer))
        .WithSequenceNumber(sequenceNumber_++)
        .BuildPayloadWithMoving();
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
