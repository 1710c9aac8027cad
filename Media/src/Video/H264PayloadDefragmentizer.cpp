/*
 * Turns H.264 RTP payloads into payloads of one NAL unit each. Single units are renumbered and
 * passed on, STAP-A packets are split, and FU-A fragments are gathered until the end bit and then
 * joined under a rebuilt header. All three paths draw from one output sequence counter, so the
 * numbers sent out differ from those received. A lost fragment discards the unit being gathered
 * and asks the sink for a key frame. Payloads must arrive in order, since nothing here reorders
 * them.
 */
#include "Media/Video/H264PayloadDefragmentizer.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264StapASubNalUnitsVisitor.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadIdentifier.h"

#include <chrono>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {
namespace {

constexpr uint8_t kFuStart = 0x80;
constexpr uint8_t kFuEnd = 0x40;
// An FU-A payload starts with the FU indicator and the FU header, one byte each; the unit's data
// follows.
constexpr size_t kFuPrefixSize = 2;

system::InputDropCounter h264DefragmentizerShortPayloads("h264-rtp-short-payload");
system::InputDropCounter h264DefragmentizerUnreadableHeaders("h264-rtp-unreadable-nal-header");
system::InputDropCounter h264DefragmentizerUnexpectedTypes("h264-rtp-unexpected-nal-type");
// Lost, reordered or duplicated fragments: the unit is dropped and a key frame requested.
system::InputDropCounter h264DefragmentizerMissingFragments("h264-fu-missing-fragment");

}  // namespace

H264PayloadDefragmentizer::H264PayloadDefragmentizer(
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<const H264BitStreamParser>& parser,
    const std::shared_ptr<const H264StapASubNalUnitsVisitor>& stapAVisitor)
    : payloadFactory_(payloadFactory),
      bufferFactory_(bufferFactory),
      controlPacketFactory_(controlPacketFactory),
      logger_(logger),
      parser_(parser),
      stapAVisitor_(stapAVisitor) {}

void H264PayloadDefragmentizer::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                            const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kVideo ||
        payload->GetMediaProtocol() != pipeline::MediaProtocol::kH264) {
        sink(payload);
        return;
    }
    const auto& data = payload->GetMediaData();
    if (data->GetSize() == 0) {
        DropShortPayload(payload);
        return;
    }
    const auto type = parser_->TryGetNalUnitType(data->GetUInt8(0));
    if (!type) {
        TAVRIN_DROP_INPUT_TO(logger_, h264DefragmentizerUnreadableHeaders)
            << "Errors during sequence NAL unit header parsing for SSRC [" << payload->GetPayloadIdentifier().GetValue()
            << "]";
        return;
    }
    const auto value = static_cast<uint8_t>(*type);
    if (value >= 1 && value <= 23) {
        // A single unit leaves inputSequenceNumber_ and any gathered fragments alone, because only
        // FU-A packets are tracked.
        pipeline::PayloadBuilder builder(payload);
        builder.WithSequenceNumber(outputSequenceNumber_++);
        sink(builder.BuildPayloadWithMoving());
    } else if (*type == H264NalUnitType::kStapA) {
        HandleStapAPacket(payload, sink);
    } else if (*type == H264NalUnitType::kFuA) {
        if (data->GetSize() < kFuPrefixSize) {
            DropShortPayload(payload);
            return;
        }
        HandleFuAPacket(payload, sink);
    } else {
        TAVRIN_DROP_INPUT_TO(logger_, h264DefragmentizerUnexpectedTypes)
            << "Unexpected NAL Unit type [" << *type << "]";
    }
}

void H264PayloadDefragmentizer::DropShortPayload(pipeline::SharedPayloadFlow payload) const {
    TAVRIN_DROP_INPUT_TO(logger_, h264DefragmentizerShortPayloads)
        << "Dropping H.264 payload of [" << payload->GetMediaData()->GetSize()
        << "] byte(s): too short for its packet type. Received payload [" << *payload << "]";
}

void H264PayloadDefragmentizer::HandleStapAPacket(pipeline::SharedPayloadFlow payload,
                                                  const pipeline::SharedPayloadSinkHandler& sink) {
    const auto& data = payload->GetMediaData();
    const uint64_t size = data->GetSize();
    // Each sub-unit becomes a payload of its own, and the packet's marker goes only to the one
    // that reaches the end of the data. In a 20-byte packet with units of 5 bytes at offset 3 and
    // 10 bytes at offset 10, the first ends at 8 and gets kNone, the second ends at 20 and gets
    // the marker. The lambda captures locals by reference, so it must not outlive this call.
    stapAVisitor_->Visit(data, [&](const uint64_t& unitSize, const uint64_t& offset) {
        pipeline::PayloadBuilder builder(payload);
        builder.WithMediaData(data->Slice(static_cast<size_t>(offset), static_cast<size_t>(unitSize)))
            .WithMarker(offset + unitSize >= size ? payload->GetMarker() : pipeline::MediaMarker::kNone)
            .WithSequenceNumber(outputSequenceNumber_++);
        sink(builder.BuildPayloadWithMoving());
    });
}

void H264PayloadDefragmentizer::HandleFuAPacket(pipeline::SharedPayloadFlow payload,
                                                const pipeline::SharedPayloadSinkHandler& sink) {
    const uint8_t fuHeader = payload->GetMediaData()->GetUInt8(1);
    const bool isStart = (fuHeader & kFuStart) != 0;
    const bool isEnd = (fuHeader & kFuEnd) != 0;
    const uint64_t sequenceNumber = payload->GetSequenceNumber();
    // The first FU-A packet has nothing to be compared with and counts as in sequence. The numbers
    // are 64-bit and must keep growing past 65535, as a wrap to 0 would look like a loss.
    const uint64_t expected = inputSequenceNumber_ ? *inputSequenceNumber_ + 1 : sequenceNumber;
    inputSequenceNumber_ = sequenceNumber;
    const bool inSequence = sequenceNumber == expected;

    // Single and STAP-A packets use up input numbers that are not recorded here, so a start
    // fragment with nothing gathered may follow a jump without meaning a loss.
    const bool startWhileIdle = isStart && currentFragmentPayloads_.empty();
    // Handles a loss once per broken unit. After 10 (start) and 11, a 13 is not the expected 12:
    // the fragments are cleared and one key frame request goes out. A 14 with the end bit is then
    // in sequence but finds nothing gathered, so it is ignored.
    if (!startWhileIdle && !inSequence && !isMissingFragmentDetected_) {
        isMissingFragmentDetected_ = true;
        currentFragmentPayloads_.clear();
        // Skipping one output number leaves a visible gap in the sequence where the lost unit
        // would have been.
        ++outputSequenceNumber_;
        TAVRIN_DROP_INPUT_TO(logger_, h264DefragmentizerMissingFragments)
            << "Missing fragment so requesting key frame. Received payload [" << *payload << "]. [" << *this << "]";
        sink(controlPacketFactory_->CreatePacket(
            pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kRequiresKeyFrame),
            pipeline::PayloadIdentifier()));
    }
    // A start or end bit closes the broken unit, so a later loss is reported again. This must
    // follow the check above, which relies on the old flag.
    if (isStart || isEnd) {
        isMissingFragmentDetected_ = false;
    }
    // A new start directly after an unfinished unit means no end bit came; as no fragment is
    // missing, the gathered unit is sent as it stands.
    if (isStart && inSequence && !currentFragmentPayloads_.empty()) {
        SendAccumulatedPayload(sink);
    }
    // A start always opens a unit, even after a loss. Other fragments are kept only when they
    // continue one, so the list begins with a start fragment and has no holes.
    if (isStart || (inSequence && !currentFragmentPayloads_.empty())) {
        currentFragmentPayloads_.push_back(payload);
        if (isEnd) {
            SendAccumulatedPayload(sink);
        }
    }
}

void H264PayloadDefragmentizer::SendAccumulatedPayload(const pipeline::SharedPayloadSinkHandler& sink) {
    std::vector<std::shared_ptr<pipeline::Payload>> fragments;
    // Emptying the member before the sink is called means the next unit starts clean, whichever
    // way this method returns.
    fragments.swap(currentFragmentPayloads_);
    isMissingFragmentDetected_ = false;
    if (fragments.empty()) {
        TAVRIN_DEBUG_ASSERT(false, "No payloads accumulated");
        return;
    }
    const auto& first = fragments.front()->GetMediaData();
    auto header = bufferFactory_->CreateBuffer(1, bufferFactory_->CalculateBufferCapacity(1));
    // Rebuilds the NAL unit header that fragmentation split in two: the reference bits (0x60) come
    // from the indicator and the type (0x1F) from the FU header. An indicator of 0x7C with an FU
    // header of 0x85 gives 0x60 | 0x05 = 0x65, an IDR slice.
    header->SetBytesAsIntegralType<uint8_t>(
        0, static_cast<uint8_t>((first->GetUInt8(0) & 0x60) | (first->GetUInt8(1) & 0x1F)));
    header->SetSize(1);

    std::vector<std::shared_ptr<const memory::IBuffer>> parts;
    parts.reserve(fragments.size() + 1);
    parts.push_back(std::move(header));
    const pipeline::Payload* earliest = fragments.front().get();
    for (size_t i = 0; i < fragments.size(); ++i) {
        const auto& fragment = fragments[i];
        if (i > 0 && fragment->GetSequenceNumber() != fragments[i - 1]->GetSequenceNumber() + 1) {
            // Our own invariant: a fragment out of sequence clears what was gathered before it is kept.
            TAVRIN_DEBUG_ASSERT(false, "Packets must be in order");
            return;
        }
        // The two prefix bytes of each fragment are cut off, as the single rebuilt header stands
        // in for all of them.
        parts.push_back(fragment->GetMediaData()->Slice(kFuPrefixSize));
        if (fragment->GetLocalTimeStamp() < earliest->GetLocalTimeStamp()) {
            earliest = fragment.get();
        }
    }
    const auto localTimeStamp = earliest->GetLocalTimeStamp();
    // The last fragment is the template, so fields not set below, such as the marker, come from
    // it, while the time stamps come from the earliest fragment.
    pipeline::PayloadBuilder builder(fragments.back());
    builder.WithMediaData(bufferFactory_->CreateBuffer(std::move(parts)))
        .WithSequenceNumber(outputSequenceNumber_++)
        .WithLocalTimeStamp(localTimeStamp)
        .WithSegmentStartTimeStamp(localTimeStamp);
    sink(builder.BuildPayloadWithMoving());
}

void H264PayloadDefragmentizer::Print(std::ostream* stream) const {
    *stream << "H264PayloadDefragmentizer[inputSequenceNumber=";
    // Stays N/A until the first FU-A packet arrives, since other packet types don't set the
    // number.
    if (inputSequenceNumber_) {
        *stream << *inputSequenceNumber_;
    } else {
        *stream << "N/A";
    }
    *stream << ",outputSequenceNumber=" << outputSequenceNumber_ << ",needKeyFrame=" << (needKeyFrame_ ? 1 : 0) << ",]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
