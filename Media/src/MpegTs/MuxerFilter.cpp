/*
 * Merges audio and video MPEG-TS packets into one stream with its own tables, timestamps and
 * sequence numbers. Both streams must be registered before media passes. ApplyFilter drops what
 * does not belong and holds audio back until a video keyframe, then hands each packet on to be
 * preceded by fresh PAT and PMT packets when due, restamped and serialized. The tables sent are
 * also fed to the PSI tracker that the packet reader consults, so the filter parses its input by
 * its own tables and not by incoming ones.
 */
#include "Media/MpegTs/MuxerFilter.h"

#include "Media/MpegTs/PacketFactory.h"
#include "Media/MpegTs/PacketHelper.h"
#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/MpegTs/PresentationTimestampHelper.h"
#include "Media/MpegTs/PsiTracker.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/TimeStampRepresentation.h"

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

using parsing::psi::pmt::ElementaryStream;

// The PAT sent by this filter points to this PID, and the PMT goes out on it.
constexpr uint16_t kProgramMapPid = 35;
constexpr uint16_t kVideoPid = 32;
constexpr uint16_t kAudioPid = 33;
constexpr uint16_t kSecondVideoPid = 34;
// The PMT names the audio PID as the one that carries the program clock reference.
constexpr uint16_t kPcrPid = kAudioPid;
// The highest 13-bit PID is reserved for padding. Masking with 0x1FFF removes the three flag bits
// above the PID: 0x5FFF, for example, also gives 0x1FFF.
constexpr uint16_t kNullPid = 0x1FFF;
constexpr uint64_t kPacketsBetweenControlPackets = 40;
constexpr uint32_t kStreamTableBuckets = 19;
constexpr std::chrono::seconds kLogInterval{2};

}  // namespace

MuxerFilter::MuxerFilter(const std::shared_ptr<logging::Logger>& logger,
                         const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                         const pipeline::PayloadIdentifier& payloadIdentifier)
    : logger_(logger),
      bufferFactory_(bufferFactory),
      payloadIdentifier_(payloadIdentifier),
      packetReader_(std::make_shared<parsing::PacketReader>(logger)),
      psiTracker_(std::make_shared<PsiTracker>(logger)),
      registeredElementaryStreams_(kStreamTableBuckets) {}

MuxerFilter::~MuxerFilter() = default;

void MuxerFilter::Print(std::ostream* stream) const {
    *stream << "MuxerFilter[]";
}

// Returns false for a third stream or one already in the table, and the size is checked first. The
// packet id is not compared with the PIDs that ApplyFilter lets through (32, 33 and 34), so the
// caller has to pick one of them.
bool MuxerFilter::TryRegisterElementaryStream(ElementaryStream streamType, uint16_t packetId) {
    TAVRIN_LOG(logger_, Info) << "[" << *this << "]: Try to register [" << streamType
                              << "] stream with MPEG-TS packet id [" << packetId << "]";
    if (registeredElementaryStreams_.Size() >= 2) {
        TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Tried to register [" << streamType
                                  << "] stream with MPEG-TS packet id [" << packetId
                                  << "], but audio and video MPEG-TS elementary streams have already registered";
        return false;
    }
    if (!registeredElementaryStreams_.Insert(streamType, packetId)) {
        TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Tried to register [" << streamType
                                  << "] stream with MPEG-TS packet id [" << packetId << "], but it already added";
        return false;
    }
    return true;
}

void MuxerFilter::ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
    // The counters, the first timestamp and the keyframe flag are kept without locking, which is
    // why calls must stay on one thread.
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_,
                                  "virtual void tavrin::media::mpegts::MuxerFilter::ApplyFilter(const "
                                  "std::shared_ptr<pipeline::Payload> &, const pipeline::MediaSinkHandler &)"
                                      << ", line " << 47);
    // Control payloads skip every check below, so an end of stream, for instance, gets through
    // even before the streams are registered.
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    if (registeredElementaryStreams_.Size() != 2) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
            << "[" << *this << "]: Audio and video streams are not registered";
        return;
    }
    if (payload->GetMediaProtocol() != pipeline::MediaProtocol::kMp2t) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
            << "[" << *this << "]: Unexpected payload type [" << payload->GetMediaProtocol() << "] should be ["
            << pipeline::MediaProtocol::kMp2t << "]";
        return;
    }
    const std::shared_ptr<const memory::IBuffer>& data = payload->GetMediaData();
    const size_t size = data ? data->GetSize() : 0;
    // A payload without data counts as size 0 and leaves here, so the buffer can be dereferenced
    // below.
    if (size != parsing::PacketReader::kPacketSize) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
            << "Incoming payload data size [" << size << "] should be equal [" << parsing::PacketReader::kPacketSize
            << "]";
        return;
    }
    // The reader gives no record for a null packet, which is dropped as the PSI packets are.
    if (data->GetUInt8(0) == parsing::PacketReader::kSyncByte && (data->GetUInt16(1) & 0x1FFF) == kNullPid) {
        return;
    }
    // The packet is used only in this call, while the payload holds its buffer.
    boost::optional<parsing::Packet> packet = packetReader_->TryParseBorrowing(*data, *psiTracker_, boost::none);
    if (!packet) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
            << "[" << *this << "]: Failed to parse MPEG-TS packet [" << *payload << "]";
        return;
    }
    // Incoming table packets end here, because the output carries the tables made by this filter.
    if (packet->packetType != PacketType::kElementaryStream) {
        return;
    }
    const uint16_t pid = packet->header.packetId;
    if (pid != kVideoPid && pid != kAudioPid && pid != kSecondVideoPid) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
            << "[" << *this << "]: Unexpected MPEG-TS elementary stream packet ID [" << pid << "]";
        return;
    }
    // Until a keyframe is seen only audio is held back; video packets pass even before it and may
    // set the initial timestamp.
    if (!firstKeyframeReceived_) {
        if (pid == kAudioPid) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
                << "[" << *this << "]: Skipping audio packets by reason: the first keyframe not received";
            return;
        }
        const auto& field = packet->adaptationField;
        // An adaptation field of length zero has no flags byte, so its indicators mean nothing. A
        // keyframe needs both the priority and the random access indicator.
        if (field && field->header.adaptationFieldLength != 0 && field->header.elementaryStreamPriorityIndicator &&
            field->header.randomAccessIndicator) {
            firstKeyframeReceived_ = true;
            TAVRIN_LOG(logger_, Info) << "[" << *this << "]: The first keyframe received " << *payload;
        }
    }
    // Set by the first packet that passes all checks, so dropped packets do not shift the start of
    // the output's time line.
    if (!initialTimestamp_) {
        initialTimestamp_ = payload->GetTimeStamp();
        TAVRIN_LOG(logger_, Info) << "[" << *this << "]: Set initial timestamp to ["
                                  << "@" << initialTimestamp_->count() << "us"
                                  << "]";
    }
    UpdateAndSendElementaryStreamPacket(std::move(*packet), payload, sink);
}

void MuxerFilter::UpdateAndSendElementaryStreamPacket(parsing::Packet&& packet,
                                                      const std::shared_ptr<pipeline::Payload>& payload,
                                                      const pipeline::SharedPayloadSinkHandler& sink) {
    // The counter restarts at 0 when tables are sent, so the 40th packet after that brings it to
    // 40 and new tables go out just ahead of that packet.
    if (++elementaryStreamPacketCounter_ == kPacketsBetweenControlPackets) {
        needToSendControlPackets_ = true;
    }
    if (needToSendControlPackets_) {
        const parsing::Packet pat =
            PacketFactory::CreatePatPacket(programSpecificInformationContinuityCounter_, kProgramMapPid);
        auto patBytes = PacketHelper::TryCreatePayloadMediaData(pat, bufferFactory_);
        if (!patBytes) {
            TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: A program association table payload was not created";
        } else {
            // The tracker learns each table before it is sent. The PAT, always on PID 0, tells the
            // reader where the PMT is, and the PMT tells it which PIDs carry elementary streams.
            psiTracker_->AddPsiSection(0, *pat.programSpecificInformation);
            sink(CreatePayload(std::move(*patBytes), payload));
            // The stream types in ascending order: AAC before H.264.
            auto streams = registeredElementaryStreams_.GetElementsVector();
            // Sorting also keeps the PMT's entries in the same order from one sending to the next,
            // whatever order the table yields them in.
            std::sort(streams.begin(), streams.end());
            const parsing::Packet pmt = PacketFactory::CreatePmtPacket(
                programSpecificInformationContinuityCounter_, kProgramMapPid,
                std::vector<std::pair<ElementaryStream, uint16_t>>(streams.begin(), streams.end()), kPcrPid);
            auto pmtBytes = PacketHelper::TryCreatePayloadMediaData(pmt, bufferFactory_);
            if (!pmtBytes) {
                TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: A program map table payload was not created";
            } else {
                psiTracker_->AddPsiSection(kProgramMapPid, *pmt.programSpecificInformation);
                sink(CreatePayload(std::move(*pmtBytes), payload));
                // PAT and PMT of one round carry the same counter value. Continuity is counted per
                // PID and each PID gets one packet a round, so one counter serves both; it moves
                // on only after both were sent.
                programSpecificInformationContinuityCounter_ =
                    PacketHelper::IncrementContinuityCounterValue(programSpecificInformationContinuityCounter_);
            }
        }
        // Cleared even when a table could not be created, so the next attempt comes 40 packets
        // later and not with every packet.
        needToSendControlPackets_ = false;
        elementaryStreamPacketCounter_ = 0;
    }
    // Only a packet that starts a PES packet with a presentation timestamp is restamped;
    // continuation packets have none to change.
    if (packet.header.payloadUnitStartIndicator && packet.packetizedElementaryStreamPacket &&
        packet.packetizedElementaryStreamPacket->presentationTimestamp) {
        TAVRIN_DEBUG_ASSERT(payload->GetTimeStampRepresentation() == pipeline::TimeStampRepresentation::kPresentation,
                            "RTP timestamps can be generated only from timestamps in terms of local steady clock. "
                            "However, timestamp of type ["
                                << payload->GetTimeStampRepresentation() << "] is found.");
        // Time runs from the initial timestamp: with 1000000 us as the start, a payload at 1500000
        // us is 500000 us in, which gives 45000 ticks.
        const uint64_t ticks =
            PresentationTimestampHelper::ConvertMicrosecondsTo90kHz(payload->GetTimeStamp() - *initialTimestamp_);
        packet.packetizedElementaryStreamPacket->presentationTimestamp = ticks;
        // The clock reference is replaced, never added, and comes from the same ticks, so it stays
        // on the time line of the new timestamp.
        if (packet.adaptationField && packet.adaptationField->programClockReference) {
            packet.adaptationField->programClockReference =
                PresentationTimestampHelper::CreateProgramClockReference(ticks);
        }
    }
    // The packet is serialized anew because its timestamps may have changed. A failure drops this
    // packet alone; tables sent before it stay sent.
    auto bytes = PacketHelper::TryCreatePayloadMediaData(packet, bufferFactory_);
    if (!bytes) {
        TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: a generated MPEG-TS packet is malformed and can not be sent";
        TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: The elementary stream MPEG-TS payload was not created";
        return;
    }
    sink(CreatePayload(std::move(*bytes), payload));
}

// Starts from the incoming payload and replaces only the properties named here. Tables and media
// share one run of sequence numbers, such as PAT 7, PMT 8 and media 9. Callers come here only with
// finished bytes, so a packet that could not be serialized leaves no gap.
std::shared_ptr<pipeline::Payload> MuxerFilter::CreatePayload(std::shared_ptr<memory::Buffer>&& data,
                                                              const std::shared_ptr<pipeline::Payload>& model) {
    return pipeline::PayloadBuilder(model)
        .WithMediaProtocol(pipeline::MediaProtocol::kMp2t)
        .WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(data)))
        .WithSequenceNumber(sequenceNumber_++)
        .WithPayloadIdentifier(payloadIdentifier_)
        .BuildPayloadWithMoving();
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
