/*
 * Cuts H.264 Annex B access units into MPEG-TS packets and hands them to a sink. Packetize gathers
 * payloads in pendingAccessUnit_; depending on latencyMode_, a unit goes out when the next one
 * starts or as soon as its first slice arrives. The mode is chosen from the first complete access
 * unit that begins with a key frame, and a later extra slice forces the slower mode. The
 * presentation time derives from the time of the next access unit, which the low-latency path has
 * to estimate. Mode, clock origin, interval and continuity counter persist between calls, so
 * payloads must arrive in stream order.
 */
#include "Media/MpegTs/H264PackagingStrategy.h"

#include "Media/MpegTs/AdaptationFieldBuilder.h"
#include "Media/MpegTs/AdaptationFieldHelper.h"
#include "Media/MpegTs/HeaderBuilder.h"
#include "Media/MpegTs/PacketBuilder.h"
#include "Media/MpegTs/PacketHelper.h"
#include "Media/MpegTs/PacketizedElementaryStreamPacketBuilder.h"
#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/MpegTs/PresentationTimestampHelper.h"
#include "Media/Video/H264AnnexBParsingIterator.h"
#include "Media/Video/H264AnnexBParsingIteratorFactory.h"
#include "Media/Video/H264BitStreamParser.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <boost/log/attributes/named_scope.hpp>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <utility>

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using video::H264NalUnitType;

// 188 - 4 = 184 bytes, shared by the adaptation field, the PES header and the access unit's data.
constexpr size_t kPacketRoom = parsing::PacketReader::kPacketSize - parsing::PacketReader::kHeaderSize;
// Must match what the PES builder emits for a header with a presentation timestamp alone: 9 bytes
// plus 5 for the timestamp. The stuffing and size sums below depend on it.
constexpr size_t kPesHeaderSize = 14;
// Length byte, flags byte and PCR.
constexpr size_t kAdaptationFieldWithPcrSize = 8;
// The bytes an access unit's transport packets take besides the access unit: the first packet's
// adaptation field with its PCR, and the PES header.
constexpr size_t kAccessUnitOverhead = kAdaptationFieldWithPcrSize + kPesHeaderSize;
constexpr std::chrono::seconds kH264PackagingStrategyLogInterval{2};
// Start code, leading zero bytes and the NAL unit header lie well within these first bytes.
constexpr size_t kNalUnitHeaderSearchLength = 64;

// Yields 0 for a payload that is not video, so such a payload counts neither as a key frame nor as
// the start of an access unit.
uint8_t MarkerOf(const pipeline::Payload& payload) {
    const pipeline::PayloadInfo& info = payload.GetPayloadInfo();
    return info.GetMediaType() == MediaType::kVideo ? static_cast<uint8_t>(info.GetVideoInfo().marker) : 0;
}

bool IsKeyFrame(const pipeline::Payload& payload) {
    return (MarkerOf(payload) & static_cast<uint8_t>(pipeline::video::VideoMediaMarker::kKeyFrame)) != 0;
}

bool IsFirstInAccessUnit(const pipeline::Payload& payload) {
    return (MarkerOf(payload) & static_cast<uint8_t>(pipeline::video::VideoMediaMarker::kFirstPayloadInAccessUnit)) !=
           0;
}

// In low-latency mode a payload of one of these types completes its access unit and triggers the
// send.
bool IsCodedSlice(H264NalUnitType type) {
    const auto value = static_cast<uint8_t>(type);
    return value >= 1 && value <= 5;
}

// SEI, parameter sets, access unit delimiter and types 14 to 18: they only precede the first slice.
bool CanOnlyPrecedeFirstSlice(H264NalUnitType type) {
    // Some types, 12 for example, are neither here nor among the coded slices. In low-latency mode
    // such a payload, with nothing pending and no start marker, ends that mode just as an extra
    // slice does.
    const auto value = static_cast<uint8_t>(type);
    return (value >= 6 && value <= 9) || (value >= 14 && value <= 18);
}

}  // namespace

H264PackagingStrategy::H264PackagingStrategy(
    uint16_t packetId, const std::shared_ptr<video::H264BitStreamParser>& h264BitStreamParser,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory, const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<const video::H264AnnexBParsingIteratorFactory>& annexBParsingIteratorFactory)
    : packetId_(packetId),
      h264BitStreamParser_(h264BitStreamParser),
      bufferFactory_(bufferFactory),
      logger_(logger->Clone()),
      annexBParsingIteratorFactory_(annexBParsingIteratorFactory) {}

void H264PackagingStrategy::Print(std::ostream* stream) const {
    *stream << "H264PackagingStrategy["
            << "initialPresentationTime_=[";
    if (initialPresentationTime_) {
        *stream << "@" << initialPresentationTime_->count() << "us";
    } else {
        *stream << "N/A";
    }
    *stream << "],"
            << "]";
}

bool H264PackagingStrategy::IsSupportedFormat(const std::shared_ptr<const pipeline::Payload>& payload) {
    return payload->GetMediaType() == MediaType::kVideo && payload->GetMediaProtocol() == MediaProtocol::kH264AnnexB;
}

// Gives none when no NAL unit is found, when it is empty or when the parser rejects its header
// byte, so Packetize can also use it as a validity test.
boost::optional<H264NalUnitType> H264PackagingStrategy::GetNalUnitType(
    const std::shared_ptr<const pipeline::Payload>& payload) const {
    const memory::Buffer2 bytes = payload->GetMediaData()->AsBuffer2(bufferFactory_, true);
    // Only the first NAL unit's header byte counts, and it follows the start code that begins the payload:
    // the iterator looks at the payload's first bytes, not at the whole access unit.
    const size_t examined = std::min(bytes.GetTotalSize(), kNalUnitHeaderSearchLength);
    const auto iterator =
        annexBParsingIteratorFactory_->CreateIterator(memory::Buffer2View<const uint8_t*>(bytes, 0, examined));
    const auto nalUnit = iterator->GetNext();
    if (!nalUnit || nalUnit->GetSize() == 0) {
        return boost::none;
    }
    uint8_t headerByte = 0;
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(*nalUnit), &headerByte, 0, 1);
    return h264BitStreamParser_->TryGetNalUnitType(headerByte);
}

// The first call fixes the clock origin and the second the interval; later calls change nothing.
// Times of 1000000 and 1033333 us give an origin of 1000000 us and an interval of 33333 us.
void H264PackagingStrategy::UpdateTimes(std::chrono::microseconds timeStamp) {
    if (!initialPresentationTime_) {
        initialPresentationTime_ = timeStamp;
    } else if (!accessUnitInterval_) {
        accessUnitInterval_ = timeStamp - *initialPresentationTime_;
    }
}

// In one-frame mode the packets that reach the sink during a call belong to the previous access
// unit, not to the payload passed in.
void H264PackagingStrategy::Packetize(const std::shared_ptr<const pipeline::Payload>& payload, const PacketSink& sink) {
    BOOST_LOG_NAMED_SCOPE("H264PackagingStrategy::Packetize");
    // Tested before any state changes, so an unparsable payload neither ends a discard nor closes
    // the pending access unit, even when it is marked as first.
    if (!GetNalUnitType(payload)) {
        std::ostringstream hex;
        logging::LoggingUtilities::HexByteBufferToStream(&hex, *payload->GetMediaData());
        TAVRIN_LOG_THROTTLED(logger_, Warn, kH264PackagingStrategyLogInterval)
            << "Failed to parse NAL unit type in payload [" << hex.str() << "].";
        return;
    }
    const bool firstInAccessUnit = IsFirstInAccessUnit(*payload);
    {
        BOOST_LOG_NAMED_SCOPE("H264PackagingStrategy::ShouldDiscardPayload");
        // The flag is set when low-latency mode fails within an access unit, and the rest of that
        // unit is dropped here. Discarding ends at the next payload marked as first, key frame or
        // not.
        if (discardUntilAccessUnitStart_ && !firstInAccessUnit) {
            return;
        }
        discardUntilAccessUnitStart_ = false;
    }
    if (latencyMode_ == LatencyMode::kLowLatency) {
        PacketizeLowLatency(payload, sink);
        return;
    }
    BOOST_LOG_NAMED_SCOPE("H264PackagingStrategy::PacketizeOneFrameLatency");
    // A payload marked as first shows that the pending access unit is complete, and its time stamp
    // supplies the next access unit's time.
    if (firstInAccessUnit && !pendingAccessUnit_.empty()) {
        bool lowLatencyChosen = false;
        // The choice has to come before the send, which empties pendingAccessUnit_. Until a key
        // frame unit is complete, the undecided mode behaves like one-frame mode.
        if (latencyMode_ == LatencyMode::kUndecided && IsKeyFrame(*pendingAccessUnit_.front())) {
            ChooseLatencyMode();
            lowLatencyChosen = latencyMode_ == LatencyMode::kLowLatency;
        }
        SendPendingAccessUnit(sink, payload->GetTimeStamp());
        // If this payload were merely stored, a single-slice access unit would stay pending and be
        // merged with the one after it.
        if (lowLatencyChosen) {
            PacketizeLowLatency(payload, sink);
            return;
        }
    }
    pendingAccessUnit_.push_back(payload);
}

// Finds the first coded slice of the pending unit and asks whether a payload follows it, whatever
// its type. NAL unit types 7, 8, 5 give low latency, while 7, 8, 5, 5 give one-frame mode. A unit
// without a coded slice gives low latency too.
void H264PackagingStrategy::ChooseLatencyMode() {
    BOOST_LOG_NAMED_SCOPE("H264PackagingStrategy::ChooseLatencyMode");
    for (size_t i = 0; i < pendingAccessUnit_.size(); ++i) {
        const auto type = GetNalUnitType(pendingAccessUnit_[i]);
        if (!type || !IsCodedSlice(*type)) {
            continue;
        }
        if (i + 1 < pendingAccessUnit_.size()) {
            latencyMode_ = LatencyMode::kOneFrame;
            TAVRIN_LOG(logger_, Info)
                << "Found multiple H.264 slices in an Access Unit. Staying in 1-frame latency mode permanently.";
            return;
        }
        break;
    }
    latencyMode_ = LatencyMode::kLowLatency;
    TAVRIN_LOG(logger_, Info) << "Entering low-latency mode.";
}

void H264PackagingStrategy::PacketizeLowLatency(const std::shared_ptr<const pipeline::Payload>& payload,
                                                const PacketSink& sink) {
    BOOST_LOG_NAMED_SCOPE("H264PackagingStrategy::PacketizeLowLatency");
    const auto type = GetNalUnitType(payload);
    if (!type) {
        return;
    }
    // A payload belongs to an open access unit if its type precedes slices, if the unit has
    // already begun or if it carries the start marker. A slice with none of these arrives after
    // its unit was sent, which is handled below.
    if (CanOnlyPrecedeFirstSlice(*type) || !pendingAccessUnit_.empty() || IsFirstInAccessUnit(*payload)) {
        pendingAccessUnit_.push_back(payload);
        if (IsCodedSlice(*type)) {
            // Has to run before the send, whose time argument reads accessUnitInterval_. With an
            // interval of 33333 us, a slice at 66666 us is sent with 99999 us as the next access
            // unit's time.
            UpdateTimes(payload->GetTimeStamp());
            SendPendingAccessUnit(sink,
                                  payload->GetTimeStamp() + accessUnitInterval_.value_or(std::chrono::microseconds(0)));
        }
        return;
    }
    TAVRIN_LOG(logger_, Info) << "H.264 Access Unit with multiple slices encountered after entering low-latency mode. "
                                 "Expect corruption. Entering 1-frame latency mode. Will recover on next key-frame.";
    // The first slice has already gone out, so this payload is dropped and the flag drops those
    // after it up to the next start marker. Since the mode is no longer undecided, Packetize does
    // not choose low latency again.
    latencyMode_ = LatencyMode::kOneFrame;
    discardUntilAccessUnitStart_ = true;
}

void H264PackagingStrategy::SendPendingAccessUnit(const PacketSink& sink,
                                                  std::chrono::microseconds nextAccessUnitTime) {
    BOOST_LOG_NAMED_SCOPE("H264PackagingStrategy::SendPendingAccessUnit");
    if (pendingAccessUnit_.empty()) {
        return;
    }
    // Holds its own reference, because the list is cleared below while this payload still serves
    // as the template for the output packets.
    const std::shared_ptr<const pipeline::Payload> first = pendingAccessUnit_.front();
    const bool keyFrame = IsKeyFrame(*first);
    const std::chrono::microseconds ts0 = first->GetTimeStamp();
    // Guarantees that initialPresentationTime_ is set when it is dereferenced below.
    UpdateTimes(ts0);

    std::vector<std::shared_ptr<const memory::IBuffer>> parts;
    parts.reserve(pendingAccessUnit_.size());
    for (const auto& pending : pendingAccessUnit_) {
        parts.push_back(pending->GetMediaData());
    }
    pendingAccessUnit_.clear();
    const std::shared_ptr<const memory::IBuffer> accessUnit =
        parts.size() == 1 ? parts.front() : bufferFactory_->CreateBuffer(std::move(parts));
    const size_t size = accessUnit->GetSize();
    // Rounds up to whole packets: 1000 bytes give (1000 + 22 + 183) / 184 = 6 packets, or 6 * 188
    // = 1128 bytes.
    const uint64_t totalBytes =
        parsing::PacketReader::kPacketSize * ((size + kAccessUnitOverhead + kPacketRoom - 1) / kPacketRoom);

    // Clears the marker so that the transport packets do not repeat the first payload's key frame
    // and start flags.
    pipeline::PayloadInfo info = first->GetPayloadInfo();
    if (info.GetMediaType() == MediaType::kVideo) {
        pipeline::video::VideoPayloadInfo videoInfo = info.GetVideoInfo();
        videoInfo.marker = pipeline::video::VideoMediaMarker::kNone;
        info = pipeline::PayloadInfo(videoInfo);
    }

    // The clock reference and the presentation time count from the same origin, so the first
    // access unit sent has clock reference 0.
    const std::chrono::microseconds initial = *initialPresentationTime_;
    size_t sent = 0;
    // Of 1000 bytes, the first packet takes 184 - 22 = 162, the next four take 184 each and the
    // sixth takes the remaining 102. An empty access unit yields no packet.
    while (sent < size) {
        BOOST_LOG_NAMED_SCOPE("H264PackagingStrategy::GetNextTransportPacket");
        const bool firstPacket = sent == 0;
        PacketBuilder builder;
        builder.WithPacketType(PacketType::kElementaryStream);
        size_t pesBytes = 0;
        if (firstPacket) {
            BOOST_LOG_NAMED_SCOPE("H264PackagingStrategy::CreatePesPacket");
            // The decoder receives the access unit ahead of the next one's time by its share of the
            // interval that its own transport packets take.
            const auto span = static_cast<uint64_t>((nextAccessUnitTime - ts0).count());
            // With 1128 bytes and a span of 33333 us the lead is 333330 / 1128 = 295 us. The span
            // is cast to unsigned, so nextAccessUnitTime must not lie before ts0.
            const auto lead = std::chrono::microseconds(static_cast<int64_t>(10 * span / totalBytes));
            builder.WithPacketizedElementaryStreamPacket(
                PacketizedElementaryStreamPacketBuilder()
                    .WithStreamId(streamId_)
                    .WithPayloadSize(size)
                    .WithPresentationTimestamp(
                        PresentationTimestampHelper::ConvertMicrosecondsTo90kHz(nextAccessUnitTime - (initial + lead)))
                    .Build());
            pesBytes = kPesHeaderSize;
        }
        const size_t need = pesBytes + (size - sent);
        bool adaptationFieldPresent = false;
        {
            BOOST_LOG_NAMED_SCOPE("H264PackagingStrategy::GetAdaptationField");
            // The one-byte field of length 0 when exactly 183 bytes remain after the first packet; a field
            // with flags (and the PCR on the first packet) when the bytes do not fill the packet.
            const bool oneByteField = !firstPacket && need == kPacketRoom - 1;
            if (oneByteField) {
                builder.WithAdaptationField(parsing::AdaptationField());
                adaptationFieldPresent = true;
            } else if (firstPacket) {
                // A short access unit fills its packet with stuffing: for 100 bytes, need is 114
                // and 184 - (8 + 114) = 62. From 162 bytes on, no stuffing is needed.
                const size_t fixed = kAdaptationFieldWithPcrSize;
                builder.WithAdaptationField(
                    AdaptationFieldBuilder()
                        .WithProgramClockReference(PresentationTimestampHelper::CreateProgramClockReference(
                            PresentationTimestampHelper::ConvertMicrosecondsTo90kHz(ts0 - initial)))
                        .WithStuffingBytesCount(fixed + need < kPacketRoom ? kPacketRoom - (fixed + need) : 0)
                        .WithRandomAccessIndicator(true)
                        .WithElementaryStreamPriorityIndicator(keyFrame)
                        .Build());
                adaptationFieldPresent = true;
            } else if (need < kPacketRoom - 1) {
                // A field with flags takes at least two bytes, so it fits when 182 bytes or fewer
                // remain. With 184 or more the data fills the packet and no field is added.
                builder.WithAdaptationField(
                    AdaptationFieldBuilder()
                        .WithStuffingBytesCount(AdaptationFieldHelper::CalculateStuffingBytesCount(need))
                        .WithElementaryStreamPriorityIndicator(keyFrame)
                        .Build());
                adaptationFieldPresent = true;
            }
        }
        {
            BOOST_LOG_NAMED_SCOPE("H264PackagingStrategy::CreateMpegTsPacketHeader");
            builder.WithHeader(HeaderBuilder()
                                   .WithContinuityCounter(continuityCounter_)
                                   .WithPacketId(packetId_)
                                   .WithPayloadUnitStartIndicator(firstPacket)
                                   .WithPacketType(PacketType::kElementaryStream)
                                   .WithAdaptationFieldPresent(adaptationFieldPresent)
                                   .Build());
        }
        // Read after the PES header and the adaptation field were added, since both reduce the
        // free capacity.
        const size_t chunk = std::min(builder.GetPacketFreeCapacity(), size - sent);
        builder.AddPayload(accessUnit->Slice(sent, chunk));
        const parsing::Packet packet = builder.Build();
        {
            BOOST_LOG_NAMED_SCOPE("H264PackagingStrategy::WriteTransportPacket");
            const auto buffer = PacketHelper::TryCreatePayloadMediaData(packet, bufferFactory_);
            if (buffer) {
                // Advances only for a packet that was serialized, so a failed one leaves no gap in
                // the counter. The count runs on across access units.
                continuityCounter_ = PacketHelper::IncrementContinuityCounterValue(continuityCounter_);
                sink(pipeline::PayloadBuilder(first)
                         .WithMediaProtocol(MediaProtocol::kMp2t)
                         .WithMediaData(std::shared_ptr<const memory::IBuffer>(*buffer))
                         .WithPayloadInfo(info)
                         .BuildPayloadWithMoving());
            } else {
                TAVRIN_DEBUG_ASSERT(false, "[" << *this << "]: a generated packet is malformed and can not be sent");
            }
        }
        // Advances after a failed packet as well, so the loop still ends.
        sent += chunk;
    }
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
