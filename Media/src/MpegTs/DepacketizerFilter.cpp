/*
 * Rebuilds media units from MPEG-TS packets and sends each one on as a single payload. ApplyFilter
 * parses a packet; a program map table selects the elementary stream and its protocol, and packets
 * of that stream are appended to one byte buffer. A unit is closed by the next start packet, a
 * segment end or certain control payloads, and then leaves with its presentation time stamp.
 * Packets seen before a program map are not gathered. The state is unguarded and belongs to the
 * thread applying the filter, except for the atomic clear request, which other threads may set.
 */
#include "Media/MpegTs/DepacketizerFilter.h"

#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/MpegTs/PresentationTimestampHelper.h"
#include "Media/MpegTs/PsiTracker.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadRewriter.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

using parsing::psi::pmt::ElementaryStream;
using pipeline::MediaProtocol;
using pipeline::MediaType;

constexpr std::chrono::seconds kLogInterval{2};

// PES units and tables refused, by what was wrong with them.
system::InputDropCounter depacketizerUnitWithoutStartDrops("mpegts-unit-without-start");
system::InputDropCounter depacketizerUnitWithoutTimeStampDrops("mpegts-unit-without-pts");
system::InputDropCounter depacketizerOversizedUnitDrops("mpegts-unit-oversized");
system::InputDropCounter depacketizerEmptyProgramMapDrops("mpegts-pmt-without-streams");
constexpr uint64_t kZeroTimeStampsWorthAWarning = 100;
// Storage for a unit's bytes that is kept from one unit to the next: a key frame of a high-rate stream.
constexpr size_t kRetainedUnitCapacity = 1024 * 1024;

// Rounds to the nearest microsecond: 5 ticks are 55.56 us and give 56, where truncation would give
// 55.
std::chrono::microseconds ToMicroseconds(uint64_t ticks90kHz) {
    return std::chrono::microseconds(
        static_cast<int64_t>(std::llround(static_cast<double>(ticks90kHz) * 1000000.0 / 90000.0)));
}

// Stream types without a case map to kUndefined, which ProcessProgramMappingTablePacket logs but
// still stores.
MediaProtocol ProtocolOf(ElementaryStream type) {
    switch (type) {
        case ElementaryStream::kH264:
            return MediaProtocol::kH264AnnexB;
        case ElementaryStream::kAdtsAac:
            return MediaProtocol::kMp4aLatm;
        case ElementaryStream::kOpus:
            return MediaProtocol::kOpus;
        case ElementaryStream::kVp8:
            return MediaProtocol::kVp8;
        default:
            return MediaProtocol::kUndefined;
    }
}

// Classifies by the numeric value of the enumerator, bounds included, so renumbering MediaProtocol
// changes the result here. Values between the ranges, such as 1024 or 1279, are kUndefined.
// kH264AnnexB is matched by name in addition to the ranges.
MediaType MediaTypeOf(MediaProtocol protocol) {
    const auto value = static_cast<uint32_t>(protocol);
    if ((value >= 1025 && value <= 1278) || (value >= 2305 && value <= 2558)) {
        return MediaType::kAudio;
    }
    if ((value >= 513 && value <= 766) || (value >= 2049 && value <= 2302) || protocol == MediaProtocol::kH264AnnexB) {
        return MediaType::kVideo;
    }
    return MediaType::kUndefined;
}

// Lets Print write an unset optional as N/A. It holds a reference, so use it as a temporary within
// the streaming expression.
template <typename T>
struct Optional {
    const boost::optional<T>& value;
};

template <typename T>
std::ostream& operator<<(std::ostream& stream, const Optional<T>& printed) {
    return printed.value ? stream << *printed.value : stream << "N/A";
}

}  // namespace

DepacketizerFilter::DepacketizerFilter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                       const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                       const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                       const std::shared_ptr<logging::Logger>& logger,
                                       const pipeline::PayloadIdentifier& payloadIdentifier,
                                       size_t maximalPacketizedElementaryStreamPacketSize)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      timeProvider_(timeProvider),
      logger_(logger),
      packetReader_(std::make_shared<parsing::PacketReader>(logger)),
      psiTracker_(std::make_shared<PsiTracker>(logger)),
      payloadIdentifier_(payloadIdentifier),
      maximalPacketizedElementaryStreamPacketSize_(maximalPacketizedElementaryStreamPacketSize) {}

// Reads plain members that ApplyFilter changes, so call it on the thread applying the filter.
void DepacketizerFilter::Print(std::ostream* stream) const {
    *stream << "DepacketizerFilter[payloadIdentifier=" << payloadIdentifier_
            << ", elementaryStreamPacketId=" << Optional<uint16_t>{elementaryStreamPacketId_}
            << ", mediaProtocol=" << Optional<MediaProtocol>{mediaProtocol_} << ", sequenceNumber=" << sequenceNumber_
            << ", lastPacketInSegmentReceived=" << (lastPacketInSegmentReceived_ ? 1 : 0)
            << ", clearAccumulatedPacketizedElementaryStreamFragmentsOnNextPayload="
            << (clearAccumulatedPacketizedElementaryStreamFragmentsOnNextPayload_.load() ? 1 : 0)
            << ", numberOfConsecutiveZeroTimeStamps=" << numberOfConsecutiveZeroTimeStamps_ << "]";
}

void DepacketizerFilter::ClearAccumulatedPacketizedElementaryStreamFragmentsOnNextPayload() {
    // Called from other threads than the one applying the filter: only what never changes is printed.
    TAVRIN_LOG(logger_, Info) << "[DepacketizerFilter[payloadIdentifier=" << payloadIdentifier_
                              << "]]: Forcing clearing of PES fragments on next payload";
    // Just leaves a request; the buffer itself is touched by ApplyFilter when the next payload
    // arrives. Several requests before then merge into one.
    clearAccumulatedPacketizedElementaryStreamFragmentsOnNextPayload_.store(true, std::memory_order_release);
}

// Handles a pending clear request first, then control payloads, and then treats the data of a
// media payload as one transport packet. Media payloads with another identifier or protocol, or
// with headers that do not parse, are dropped without reaching next. One call can send several
// payloads: a held sequence start, a unit and a control payload.
void DepacketizerFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                     const pipeline::SharedPayloadSinkHandler& next) {
    // A road that hands its packets over takes the units made of them handed over too.
    handOverUnits_ = pipeline::PayloadRewriter::CanRewrite(payload);
    // Read first and taken only when set: an exchange on every payload would be a locked operation.
    if (clearAccumulatedPacketizedElementaryStreamFragmentsOnNextPayload_.load(std::memory_order_acquire) &&
        clearAccumulatedPacketizedElementaryStreamFragmentsOnNextPayload_.exchange(false, std::memory_order_acq_rel)) {
        TAVRIN_LOG(logger_, Info) << "[" << *this << "]: Clearing PES fragments per request. Payload: [" << *payload
                                  << "]";
        // If this falls in the middle of a unit, the rest of that unit is dropped as well, because
        // its packets find no gathered start.
        ClearAccumulatedFragments();
    }
    if (payload->GetMediaType() == MediaType::kControl) {
        const auto type = payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType();
        // The unit gathered so far belongs to the old sequence and goes out first. The control
        // payload is then held until the next unit is sent, which puts it directly in front of
        // that unit. A second sequence start arriving before then replaces the held one.
        if (type == pipeline::control::ControlPayloadType::kTimeStampSequenceStart) {
            SendAndClearAccumulatedPacketizedElementaryStreamFragments(next);
            pendingTimeStampSequenceStartPayload_ = payload;
            return;
        }
        if (type == pipeline::control::ControlPayloadType::kEndOfStream) {
            // Set before the flush so that the final unit carries the end-of-segment marker. The
            // control payload follows the unit.
            lastPacketInSegmentReceived_ = true;
            SendAndClearAccumulatedPacketizedElementaryStreamFragments(next);
        }
        next(payload);
        return;
    }
    if (payload->GetPayloadIdentifier() != payloadIdentifier_) {
        TAVRIN_DEBUG_ASSERT(false, "[" << *this << "]: Expected payload with identifier [" << payloadIdentifier_
                                       << "], received [" << *payload << "]");
        return;
    }
    if (payload->GetMediaProtocol() != MediaProtocol::kMp2t) {
        TAVRIN_DEBUG_ASSERT(false, "[" << *this << "]: unsupported media protocol: [" << *payload << "]");
        return;
    }
    lastPacketInSegmentReceived_ = payload->GetExtendedMarker() == pipeline::ExtendedMediaMarker::kLastPacketInSegment;
    parsing::PresentationTimestampRolloverCounter* counter = &presentationTimestampRolloverCounter_;
    const std::shared_ptr<const memory::IBuffer>& data = payload->GetMediaData();
    const boost::optional<parsing::Packet> packet = packetReader_->TryParseHeaders(*data, *psiTracker_, counter);
    if (!packet) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
            << "[" << *this << "]: unable to parse MPEG-TS payload: [" << *payload << "]";
        return;
    }
    switch (packet->packetType) {
        case PacketType::kProgramSpecificInformation: {
            const auto tableId = packet->programSpecificInformation->tableId;
            // A program association table passes without a log line; other table types are
            // reported and skipped.
            if (tableId == parsing::psi::TableId::kProgramMapTable) {
                ProcessProgramMappingTablePacket(*packet);
            } else if (tableId != parsing::psi::TableId::kProgramAssociationTable) {
                TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
                    << "[" << *this << "]: Skipping unsupported PSI table type [" << tableId << "]";
            }
            break;
        }
        case PacketType::kElementaryStream:
            // The end of a unit is recognized by the start of the next, not by a length field. The
            // flush has to come before the new packet is appended, or two units would run
            // together.
            if (packet->header.payloadUnitStartIndicator) {
                SendAndClearAccumulatedPacketizedElementaryStreamFragments(next);
            }
            if (!elementaryStreamPacketId_ || !mediaProtocol_) {
                TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
                    << "[" << *this
                    << "]: No known Elementary Stream ID. This probably means that we haven't received a PAT & PMT "
                       "yet.";
            } else if (packet->header.packetId == *elementaryStreamPacketId_) {
                // A new start on the selected stream ends the skipping that AppendFragment began
                // for an oversized unit.
                if (packet->header.payloadUnitStartIndicator) {
                    skippingOversizedUnit_ = false;
                }
                if (skippingOversizedUnit_) {
                    // The rest of a unit dropped for its size.
                } else if (accumulatedPacketizedElementaryStreamFragments_ == 0 &&
                           !packet->header.payloadUnitStartIndicator) {
                    // Happens when the program map arrives in the middle of a unit, or after a
                    // clear request: without its start a unit has no PES header and cannot be
                    // used.
                    TAVRIN_DROP_INPUT_TO(logger_, depacketizerUnitWithoutStartDrops)
                        << "First payload in the buffer is not the start of a payload, skipping";
                } else {
                    AppendFragment(*packet, data);
                }
            } else {
                TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
                    << "[" << *this << "]: Received elementary stream packet with unexpected ID ["
                    << packet->header.packetId << "] (expected [" << *elementaryStreamPacketId_ << "]), skipping";
            }
            break;
        case PacketType::kNull:
            break;
        default:
            TAVRIN_DEBUG_ASSERT(false,
                                "[" << *this << "]: Unhandled MPEG-TS packet type: [" << packet->packetType << "]");
            break;
    }
    // A unit otherwise waits for the next start packet. With the flag still set it goes out now,
    // since the next start may come late or not at all.
    if (lastPacketInSegmentReceived_) {
        SendAndClearAccumulatedPacketizedElementaryStreamFragments(next);
    }
}

// GCC 12 takes the storage of an empty boost::optional of a trivially copyable type for uninitialized when it
// is copied or compared: boost copies the storage whole and reads it only when a value is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Sends the gathered unit, preceded by a held sequence start if there is one, and empties the
// buffer. With nothing gathered it changes no state, so the segment flag and the held control
// payload stay for later.
void DepacketizerFilter::SendAndClearAccumulatedPacketizedElementaryStreamFragments(
    const pipeline::SharedPayloadSinkHandler& next) {
    // Tests the number of packets, not of bytes: a start packet that carries headers alone already
    // counts as a unit, which is why the size below can be 0.
    if (accumulatedPacketizedElementaryStreamFragments_ == 0) {
        return;
    }
    const boost::optional<uint64_t> timeStamp = accumulatedTimeStamp_;
    if (!timeStamp) {
        // Only a unit's first packet carries a PES header: it had none with a time stamp.
        TAVRIN_LOG(logger_, Info) << "nope";
        TAVRIN_DROP_INPUT_TO(logger_, depacketizerUnitWithoutTimeStampDrops)
            << "[" << *this << "]: Reassembled PES packet contains no Presentation Time Stamp. Packet will be ignored.";
        // A held sequence start is kept here and goes out with the next unit that has a time
        // stamp.
        ClearAccumulatedFragments();
        return;
    }
    const size_t total = accumulatedPacketizedElementaryStreamBytes_.size();
    // The unit gets a buffer of its own because the gathering vector is emptied and refilled for
    // the next unit, while receivers may still hold this payload.
    const auto unit = bufferFactory_->CreateBufferForOverwrite(total, bufferFactory_->CalculateBufferCapacity(total));
    if (total > 0) {
        unit->CopyDataToBuffer(0, accumulatedPacketizedElementaryStreamBytes_.data(), total);
    }
    const std::shared_ptr<const memory::IBuffer> joined = unit;
    // Counts zero stamps in a row and warns from the hundredth on; one other value starts the
    // count again, so a single zero at the start of a stream stays quiet.
    if (*timeStamp == 0) {
        ++numberOfConsecutiveZeroTimeStamps_;
        if (numberOfConsecutiveZeroTimeStamps_ >= kZeroTimeStampsWorthAWarning) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
                << "[" << *this << "]: Observed [" << numberOfConsecutiveZeroTimeStamps_
                << "] payloads with a negative or zero timestamp. Possibly related to a very long running HLS stream.";
        }
    } else {
        numberOfConsecutiveZeroTimeStamps_ = 0;
    }
    const std::chrono::microseconds mediaTimeStamp = ToMicroseconds(*timeStamp);
    // A step back is logged but the unit is still sent, and the lower stamp becomes the new
    // reference. After 5000 and 3000 there is a warning; 3100 next gives none.
    if (previousTimeStamp_ && *previousTimeStamp_ > mediaTimeStamp) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
            << "[" << *this << "]: Backwards timestamps in Depacketizer. Current timestamp [@" << mediaTimeStamp.count()
            << "us] previous timestamp [@" << previousTimeStamp_->count() << "us]";
    }
    previousTimeStamp_ = mediaTimeStamp;
    if (pendingTimeStampSequenceStartPayload_) {
        // Extended with the same rollover counter that the packet reader is given for presentation
        // time stamps, so the sequence start and the units share one time line.
        const uint64_t extended = PresentationTimestampHelper::ConvertTo90kHzRtpTimeStamp(
            pendingTimeStampSequenceStartPayload_->GetRtpTimeStamp(), &presentationTimestampRolloverCounter_);
        next(pipeline::PayloadBuilder(pendingTimeStampSequenceStartPayload_)
                 .WithTimeStamp(ToMicroseconds(extended))
                 .WithRtpTimeStamp(extended)
                 .BuildPayloadWithMoving());
        // Released so that one sequence start is announced once, not again before the following
        // unit.
        pendingTimeStampSequenceStartPayload_.reset();
    }
    // Taken and reset together, so the end-of-segment marker lands on one unit and does not carry
    // over to the next.
    const bool lastInSegment = lastPacketInSegmentReceived_;
    lastPacketInSegmentReceived_ = false;
    // One reading serves as both local and segment start time. It comes from a steady clock, so it
    // is good for measuring intervals and is not a time of day.
    const auto now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch();
    const auto unitPayload = pipeline::PayloadBuilder()
                                 .WithMediaData(joined)
                                 .WithMediaType(*mediaType_)
                                 .WithMediaProtocol(*mediaProtocol_)
                                 .WithSequenceNumber(sequenceNumber_++)
                                 .WithLocalTimeStamp(now)
                                 .WithSegmentStartTimeStamp(now)
                                 .WithTimeStamp(mediaTimeStamp)
                                 .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kArbitrary)
                                 .WithRtpTimeStamp(*timeStamp)
                                 .WithMarker(pipeline::MediaMarker::kLastPacketInFrame)
                                 .WithExtendedMarker(lastInSegment ? pipeline::ExtendedMediaMarker::kLastPacketInSegment
                                                                   : pipeline::ExtendedMediaMarker::kNone)
                                 .WithPayloadIdentifier(payloadIdentifier_)
                                 .BuildPayloadWithMoving();
    // Decided by the payload that caused this flush, as ApplyFilter sets the flag anew on each
    // call. It has to happen before next receives the unit.
    if (handOverUnits_) {
        pipeline::PayloadRewriter::HandOver(unitPayload);
    }
    next(unitPayload);
    ClearAccumulatedFragments();
}

// Adds the bytes after the packet's headers to the current unit, or drops the whole unit once it
// would exceed the maximum. The caller has already checked the stream's packet ID and that the
// unit has a start.
void DepacketizerFilter::AppendFragment(const parsing::Packet& packet,
                                        const std::shared_ptr<const memory::IBuffer>& data) {
    const size_t size = data->GetSize() - packet.payloadOffset;
    // The buffer grows only in this method and only after this check, so it stays within the
    // maximum and the subtraction cannot wrap. With a maximum of 1000 and 900 bytes held, 100 more
    // are accepted and 101 drop the unit.
    if (size > maximalPacketizedElementaryStreamPacketSize_ - accumulatedPacketizedElementaryStreamBytes_.size()) {
        ++droppedOversizedUnits_;
        depacketizerOversizedUnitDrops.CountOnly();
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
            << "[" << *this << "]: PES packet of more than [" << maximalPacketizedElementaryStreamPacketSize_
            << "] bytes dropped, waiting for the next unit start; [" << droppedOversizedUnits_ << "] dropped in all";
        ClearAccumulatedFragments();
        // Clearing sets the packet count to 0, which would make the rest of this unit look like
        // packets without a start. The flag keeps them out of that drop counter.
        skippingOversizedUnit_ = true;
        return;
    }
    // The first time stamp found is kept for the whole unit; later packets do not replace it.
    if (!accumulatedTimeStamp_ && packet.packetizedElementaryStreamPacket &&
        packet.packetizedElementaryStreamPacket->presentationTimestamp) {
        accumulatedTimeStamp_ = packet.packetizedElementaryStreamPacket->presentationTimestamp;
    }
    ++accumulatedPacketizedElementaryStreamFragments_;
    struct FragmentCopy {
        std::vector<uint8_t>* bytes;
        size_t skip;
    } copy{&accumulatedPacketizedElementaryStreamBytes_, packet.payloadOffset};
    // One pointer captured: visiting allocates nothing.
    data->Visit([state = &copy](const uint8_t* bytes, size_t length) {
        // The skip count runs on across the pieces of the buffer. With an offset of 18 and pieces
        // of 4 and 184 bytes, the first piece is skipped whole, 14 bytes of the second are
        // skipped, and 170 are appended.
        const size_t skipped = std::min(state->skip, length);
        state->skip -= skipped;
        state->bytes->insert(state->bytes->end(), bytes + skipped, bytes + length);
    });
}

// Resets the gathered packets, bytes and time stamp together, since a stale stamp would be taken
// for that of the next unit. The skipping flag, the segment flag and a held sequence start are
// left as they are.
void DepacketizerFilter::ClearAccumulatedFragments() {
    accumulatedPacketizedElementaryStreamFragments_ = 0;
    accumulatedTimeStamp_.reset();
    // clear() keeps a vector's storage, so giving it back takes a swap with an empty vector. Up to
    // the retained capacity the storage is reused, which spares the next unit its allocations.
    if (accumulatedPacketizedElementaryStreamBytes_.capacity() > kRetainedUnitCapacity) {
        // A rare large unit does not keep its storage for the units after it.
        std::vector<uint8_t>().swap(accumulatedPacketizedElementaryStreamBytes_);
    } else {
        accumulatedPacketizedElementaryStreamBytes_.clear();
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Selects the stream to gather from the first entry of the table. Each table replaces the previous
// choice. The caller must have made sure that the packet holds a parsed table section.
void DepacketizerFilter::ProcessProgramMappingTablePacket(const parsing::Packet& packet) {
    const auto& section = *packet.programSpecificInformation;
    if (!section.pmtElementaryStreamDescriptors || section.pmtElementaryStreamDescriptors->empty()) {
        TAVRIN_DROP_INPUT_TO(logger_, depacketizerEmptyProgramMapDrops)
            << "[" << *this << "]: PMT table is empty, all elementary stream packets will be ignored";
        // With ID and protocol unset, ApplyFilter passes over elementary stream packets until a
        // later table names a stream.
        elementaryStreamPacketId_.reset();
        mediaProtocol_.reset();
        return;
    }
    const auto& descriptors = *section.pmtElementaryStreamDescriptors;
    if (descriptors.size() > 1) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
            << "[" << *this << "]: PMT contains [" << descriptors.size()
            << "] streams. Only the first one will be interpreted";
    }
    const auto& entry = descriptors.front();
    const uint16_t pid = entry.GetPacketId();
    const MediaProtocol protocol = ProtocolOf(entry.elementaryStream);
    // Not a refusal: the stream is still selected, and its units are sent on with the undefined
    // protocol.
    if (protocol == MediaProtocol::kUndefined) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
            << "New elementary stream type [" << entry.elementaryStream
            << "] is unrecognized. Packets will have kUndefined media protocol";
    }
    if (elementaryStreamPacketId_ && *elementaryStreamPacketId_ != pid) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
            << "[" << *this << "]: Elementary Stream Packet ID changed from [" << *elementaryStreamPacketId_ << "] to ["
            << pid << "]";
    }
    if (mediaProtocol_ && *mediaProtocol_ != protocol) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
            << "[" << *this << "]: Elementary Stream Media Protocol changed from [" << *mediaProtocol_ << "] to ["
            << protocol << "]";
    }
    // ApplyFilter gathers packets only when both the ID and the protocol are set, so the two
    // change together.
    elementaryStreamPacketId_ = pid;
    mediaProtocol_ = protocol;
    // Derived from the protocol, so a table that changes the protocol also updates the media type
    // put on the units.
    mediaType_ = MediaTypeOf(protocol);
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
