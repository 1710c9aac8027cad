/*
 * Holds what switching strategies share: the events listeners register for, the state and mute
 * state, lookups in a session description, and one output numbering that runs on across changes of
 * input. Registering a listener also makes sure the derived class has hooked itself up to its
 * streams. On the payload path, GenerateSequenceNumbers maps a payload's numbers to output
 * numbers, and UpdateSequenceNumbers then writes them into the payload, moving the base of a FEC
 * message by the same distance. The numbering fields are used without a lock, so payloads have to
 * be numbered one at a time.
 */
#include "Stream/Switching/BaseSwitchingStreamStrategy.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/Fec/FecUtilities.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpMediaValueType.h"

#include <string>
#include <utility>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace {

// A bit mask, not a value to compare with: a marker of 5 (binary 101) passes the test, 3 (binary
// 011) does not.
constexpr uint8_t kKeyFrameFragMarker = 4;
constexpr uint32_t kFallbackClockRate = 90000;

// The one media section of the description; null, after a log-only check, with any other count.
std::shared_ptr<protocol::sdp::SdpMedia> TryGetSingleMedia(const std::shared_ptr<const protocol::sdp::Sdp>& sdp) {
    // A null description counts as zero sections, so callers need to handle only the null result.
    const size_t count = sdp == nullptr ? 0 : sdp->GetSdpMedias().size();
    TAVRIN_DEBUG_ASSERT(count == 1, "Media count [" << count << "] != 1");
    return count == 1 ? sdp->GetSdpMedias().front() : nullptr;
}

}  // namespace

// Creates every event up front, so registrations and triggers need no null checks. The event
// handler factory is dereferenced here and must not be null.
BaseSwitchingStreamStrategy::BaseSwitchingStreamStrategy(
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const protocol::rtp::RenumberingPayloadRewriter>& rewriter,
    const boost::optional<protocol::rtp::fec::FecOptions>& fecOptions,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory, const std::shared_ptr<logging::Logger>& logger)
    : logger_(logger),
      payloadFactory_(payloadFactory),
      rewriter_(rewriter),
      fecOptions_(fecOptions),
      bufferFactory_(bufferFactory),
      stateChangeEvent_(eventHandlerFactory->CreateEventHandler<event::EventHandler<const webrtc::StreamStateType&>>()),
      muteStateEvent_(eventHandlerFactory->CreateEventHandler<event::EventHandler<const webrtc::StreamMuteState&>>()),
      rtpMessageEvent_(
          eventHandlerFactory->CreateEventHandler<event::EventHandler<const std::shared_ptr<pipeline::Payload>&>>()),
      senderReportEvent_(
          eventHandlerFactory->CreateEventHandler<
              event::EventHandler<const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>&>>()),
      tmmbnEvent_(eventHandlerFactory->CreateEventHandler<
                  event::EventHandler<const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&>>()),
      bitRateChangedEvent_(
          eventHandlerFactory->CreateEventHandler<event::EventHandler<const system::BitsPerSecond&>>()) {}

std::unique_ptr<disposable::IDisposable> BaseSwitchingStreamStrategy::RegisterOnStateChangeHandler(
    const webrtc::StreamListener<webrtc::StreamStateType>& listener) {
    // The listener goes in before the streams are hooked up, so that an event raised during the
    // hook-up already finds it. The other Register methods keep the same order.
    auto registration = stateChangeEvent_->AddListener(listener, "");
    EnsureOnEventsOfStreamsAreRegistered();
    return registration;
}

std::unique_ptr<disposable::IDisposable> BaseSwitchingStreamStrategy::RegisterStreamMuteStateObserver(
    const webrtc::StreamListener<webrtc::StreamMuteState>& listener) {
    auto registration = muteStateEvent_->AddListener(listener, "");
    EnsureOnEventsOfStreamsAreRegistered();
    return registration;
}

std::unique_ptr<disposable::IDisposable> BaseSwitchingStreamStrategy::RegisterRtpMessageHandler(
    const webrtc::StreamListener<std::shared_ptr<pipeline::Payload>>& listener, std::string&& description) {
    auto registration = rtpMessageEvent_->AddListener(listener, std::move(description));
    EnsureOnEventsOfStreamsAreRegistered();
    return registration;
}

std::unique_ptr<disposable::IDisposable> BaseSwitchingStreamStrategy::RegisterSenderReportHandler(
    const webrtc::StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) {
    auto registration = senderReportEvent_->AddListener(listener, "");
    EnsureOnEventsOfStreamsAreRegistered();
    return registration;
}

std::unique_ptr<disposable::IDisposable>
BaseSwitchingStreamStrategy::RegisterTemporaryMaximumMediaStreamBitRateNotificationHandler(
    const webrtc::StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) {
    auto registration = tmmbnEvent_->AddListener(listener, "");
    EnsureOnEventsOfStreamsAreRegistered();
    return registration;
}

std::unique_ptr<disposable::IDisposable> BaseSwitchingStreamStrategy::RegisterStreamBitRateChangedHandler(
    const webrtc::StreamListener<system::BitsPerSecond>& listener) {
    auto registration = bitRateChangedEvent_->AddListener(listener, "");
    EnsureOnEventsOfStreamsAreRegistered();
    return registration;
}

// Hooks up to the streams only when somebody listens: a strategy that is merely queried never gets
// there through this class. RegisterOnEventsOfStreams comes from the derived class.
void BaseSwitchingStreamStrategy::EnsureOnEventsOfStreamsAreRegistered() {
    // A failed run leaves the flag clear, so the next registration runs it again.
    registration_.Run([this] { RegisterOnEventsOfStreams(); });
}

// Closed is final: once it is stored, no later state replaces it and no further event goes out.
// Listeners hear of a state only when it differs from the one before.
void BaseSwitchingStreamStrategy::OnStateChanged(const webrtc::StreamStateType& state) {
    // A failed exchange reloads previous with the current state, so each round checks again for a
    // close made by another thread in the meantime. After the loop, previous is the state that was
    // really replaced.
    webrtc::StreamStateType previous = state_.load();
    do {
        if (previous == webrtc::StreamStateType::kClosed) {
            return;
        }
    } while (!state_.compare_exchange_weak(previous, state));
    if (previous != state) {
        stateChangeEvent_->Trigger(state);
    }
}

void BaseSwitchingStreamStrategy::Close() {
    OnStateChanged(webrtc::StreamStateType::kClosed);
    // Runs on every call, even when the state was closed already, so an override of CloseInternal
    // has to cope with being called again.
    CloseInternal();
}

webrtc::StreamMuteState BaseSwitchingStreamStrategy::GetMuteState() const {
    // The derived class's own mute state wins; the stored one counts only while that is not muted.
    if (GetMuteStateInternal() == webrtc::StreamMuteState::kMuted) {
        return webrtc::StreamMuteState::kMuted;
    }
    return storedMuteState_.load();
}

void BaseSwitchingStreamStrategy::SetMuteState(const webrtc::StreamMuteState& muteState) {
    // The exchange stores and compares in one step, so of two threads setting the same new value
    // only one triggers the event.
    if (storedMuteState_.exchange(muteState) == muteState) {
        return;
    }
    // Announces the combined state, not the argument: unmuting while GetMuteStateInternal still
    // says muted sends out kMuted.
    muteStateEvent_->Trigger(GetMuteState());
}

void BaseSwitchingStreamStrategy::OnMuteStateChange(const webrtc::StreamMuteState& /*muteState*/) {
    // The reported state covers just its sender, so it is ignored and the combined state is worked
    // out afresh. Listeners may therefore be told the same state twice in a row.
    muteStateEvent_->Trigger(GetMuteState());
}

// A result of 0 means that there was not exactly one media section or that it had no SSRC.
protocol::sdp::SdpMediaSsrc BaseSwitchingStreamStrategy::GetSsrc(const std::shared_ptr<const protocol::sdp::Sdp>& sdp) {
    const std::shared_ptr<protocol::sdp::SdpMedia> media = TryGetSingleMedia(sdp);
    if (media == nullptr) {
        return 0;
    }
    protocol::sdp::SdpMediaSsrc ssrc = 0;
    const bool found = protocol::sdp::SdpAccessHelper::TryGetSsrc(media, &ssrc);
    TAVRIN_DEBUG_ASSERT(found, "Unable to obtain SSRC from SDP");
    return found ? ssrc : 0;
}

pipeline::MediaType BaseSwitchingStreamStrategy::GetMediaType(const std::shared_ptr<const protocol::sdp::Sdp>& sdp) {
    const std::shared_ptr<protocol::sdp::SdpMedia> media = TryGetSingleMedia(sdp);
    if (media == nullptr) {
        return pipeline::MediaType::kUndefined;
    }
    const protocol::sdp::SdpMediaValueType kind = media->GetMediaLineValue()->GetMediaType();
    switch (kind) {
        case protocol::sdp::SdpMediaValueType::kAudio:
            return pipeline::MediaType::kAudio;
        case protocol::sdp::SdpMediaValueType::kVideo:
            return pipeline::MediaType::kVideo;
        case protocol::sdp::SdpMediaValueType::kText:
            return pipeline::MediaType::kText;
        case protocol::sdp::SdpMediaValueType::kApplication:
            return pipeline::MediaType::kApplication;
        case protocol::sdp::SdpMediaValueType::kMessage:
            return pipeline::MediaType::kMessage;
        // Leaves the switch for the failure below, as does a value outside the enumeration. With
        // no default label, the compiler can warn when a new kind lacks a case.
        case protocol::sdp::SdpMediaValueType::kUnknown:
            break;
    }
    TAVRIN_FAIL("FromString called with input [" << kind << "] that can't be converted for enum ["
                                                 << "tavrin::pipeline::MediaType"
                                                 << "]");
    return pipeline::MediaType::kUndefined;
}

uint32_t BaseSwitchingStreamStrategy::GetFirstClockRate(const std::shared_ptr<const protocol::sdp::Sdp>& sdp) {
    const std::shared_ptr<protocol::sdp::SdpMedia> media = TryGetSingleMedia(sdp);
    if (media == nullptr) {
        return kFallbackClockRate;
    }
    const auto& formats = media->GetMediaLineValue()->GetFormats().GetList();
    TAVRIN_DEBUG_ASSERT(!formats.empty(), "Formats vector is empty");
    if (formats.empty()) {
        return kFallbackClockRate;
    }
    // Only the first format of the media line counts, even when later ones have other clock rates.
    return protocol::sdp::SdpAccessHelper::GetClockRate(media, formats.front());
}

bool BaseSwitchingStreamStrategy::IsRedPacket(const pipeline::Payload& payload) const {
    // Without FEC options no payload counts as RED, whatever its payload type.
    if (!fecOptions_) {
        return false;
    }
    const protocol::sdp::SdpRtpPayloadType red =
        fecOptions_->redPayloadType.value_or(protocol::sdp::SdpDefaults::kRedPayloadType);
    return payload.GetPayloadInfo().GetRtpInfo().type == red;
}

// Maps numbers by their distance from an anchor. A stretch is a run of payloads from one input;
// its first payload fixes the input's anchor, kept in the caller's record, and the output's
// anchor, kept here. The address of firstFragmentSequenceNumber identifies the input, so it must
// stay the same for the input's whole life and differ between inputs.
GeneratedSequenceNumbers BaseSwitchingStreamStrategy::GenerateSequenceNumbers(
    bool isAudioStream, const std::shared_ptr<pipeline::Payload>& payload, uint64_t* firstFragmentSequenceNumber,
    boost::optional<uint64_t>* firstFragmentOriginSequenceNumber) {
    GeneratedSequenceNumbers result;
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        // Control payloads keep their own number and leave the numbering untouched, so they
        // neither start a stretch nor use up an output number.
        result.sequenceNumber = payload->GetSequenceNumber();
        return result;
    }

    // The payload's own "ori-seq" number; RED packets carry none of their own.
    uint64_t originSequenceNumber = 0;
    protocol::rtp::parsing::RtpHeaderExtension extension;
    // The extension found here travels on in the result, because the rewriter needs it again to
    // put in the new number.
    const bool hasOriginSequenceNumber =
        !IsRedPacket(*payload) && rewriter_->TryReadOriginSequenceNumber(*payload, &originSequenceNumber, &extension);

    // A new stretch starts on another input, or on the same one when stretchBroken_ is set. Inputs
    // number their payloads independently, so the old anchors would make the output jump.
    if (currentInput_ != firstFragmentSequenceNumber || stretchBroken_) {
        // Returning to the input numbered last is no change of input.
        TAVRIN_DEBUG_ASSERT(
            currentInput_ == firstFragmentSequenceNumber || isAudioStream ||
                ((payload->GetFragMarker() & kKeyFrameFragMarker) != 0 && !(fecOptions_ && IsRedPacket(*payload))),
            "Layer appers to have switched not on a first keyframe fragment payload. First payload "
            "after switch received: "
                << *payload);
        currentInput_ = firstFragmentSequenceNumber;
        stretchBroken_ = false;
        // The output goes on without a gap: if 500 was the last number sent, the new stretch
        // starts at 501, whatever the input's own number is.
        currentFirstFragmentSequenceNumber_ = lastSequenceNumber_ + 1;
        // The origin numbering continues likewise. If none has been sent yet, it starts level with
        // the sequence number, 501 in the example above.
        if (lastOriginSequenceNumber_) {
            currentFirstFragmentOriginSequenceNumber_ = *lastOriginSequenceNumber_ + 1;
        } else if (hasOriginSequenceNumber) {
            currentFirstFragmentOriginSequenceNumber_ = lastSequenceNumber_ + 1;
        } else {
            currentFirstFragmentOriginSequenceNumber_ = boost::none;
        }
        *firstFragmentSequenceNumber = payload->GetSequenceNumber();
        if (hasOriginSequenceNumber) {
            *firstFragmentOriginSequenceNumber = originSequenceNumber;
        }
    }

    const uint64_t first = currentFirstFragmentSequenceNumber_;
    const uint64_t sequenceNumber = payload->GetSequenceNumber();
    // With an input anchor of 9000 and an output anchor of 501, payload 9002 leaves as 503, so
    // gaps in the input stay visible as gaps in the output.
    if (sequenceNumber >= *firstFragmentSequenceNumber) {
        result.sequenceNumber = first + (sequenceNumber - *firstFragmentSequenceNumber);
    } else {
        // A payload older than the one that opened the stretch is counted backwards: 8998 is 2
        // before 9000 and leaves as 499. The numbers are unsigned, hence the separate branch, and
        // the output anchor must be at least as large as the offset.
        const uint64_t offset = *firstFragmentSequenceNumber - sequenceNumber;
        TAVRIN_DEBUG_ASSERT(first >= offset, "Current first fragment SN [" << first << "] is smaller than offset ["
                                                                           << offset
                                                                           << "]. Payload SN: " << sequenceNumber);
        result.sequenceNumber = first - offset;
    }
    lastSequenceNumber_ = result.sequenceNumber;

    // With no origin number, or no anchor to measure it from, the result carries no origin
    // information, and UpdateSequenceNumbers then leaves the header extension as it is.
    if (!hasOriginSequenceNumber || !*firstFragmentOriginSequenceNumber) {
        return result;
    }
    const uint64_t firstOrigin = currentFirstFragmentOriginSequenceNumber_.value_or(0);
    const uint64_t inputFirstOrigin = **firstFragmentOriginSequenceNumber;
    uint64_t outputOriginSequenceNumber = 0;
    // The same mapping with the origin anchors: if the input's is 700 and the output's 41, then
    // 703 becomes 44 and 698 becomes 39.
    if (originSequenceNumber >= inputFirstOrigin) {
        outputOriginSequenceNumber = firstOrigin + (originSequenceNumber - inputFirstOrigin);
    } else {
        const uint64_t offset = inputFirstOrigin - originSequenceNumber;
        TAVRIN_DEBUG_ASSERT(
            currentFirstFragmentOriginSequenceNumber_ && firstOrigin >= offset,
            "Current first fragment origin SN ["
                << (currentFirstFragmentOriginSequenceNumber_ ? std::to_string(firstOrigin) : std::string("N/A"))
                << "] is smaller than offset [" << offset << "]. Payload origin SN: " << originSequenceNumber);
        outputOriginSequenceNumber = firstOrigin - offset;
    }
    lastOriginSequenceNumber_ = outputOriginSequenceNumber;
    result.originSequenceNumberInfo = OriginSequenceNumberInfo{outputOriginSequenceNumber, std::move(extension)};
    return result;
}

void BaseSwitchingStreamStrategy::UpdateSequenceNumbers(
    const std::shared_ptr<pipeline::Payload>& payload, const uint64_t& sequenceNumber,
    boost::optional<OriginSequenceNumberInfo>&& originSequenceNumberInfo, pipeline::PayloadBuilder* builder) const {
    // Has to work on the payload as received, since the shift of the FEC base is measured from its
    // old sequence number.
    std::shared_ptr<pipeline::Payload> output =
        EnsureFecPropertiesAreCorrectForNewSequenceNumber(payload, sequenceNumber);
    if (originSequenceNumberInfo) {
        std::shared_ptr<pipeline::Payload> rewritten;
        // On failure output stays as it was, so the payload still leaves with its new sequence
        // number but with the origin number it came with.
        if (rewriter_->TryRewriteOriginSequenceNumber(output, std::move(originSequenceNumberInfo->headerExtension),
                                                      originSequenceNumberInfo->originSequenceNumber, &rewritten)) {
            output = std::move(rewritten);
        } else {
            TAVRIN_DEBUG_ASSERT(
                false, "Unable to update origin sequence number header extension in payload [" << *output << "]");
        }
    }
    builder->WithPayload(output).WithSequenceNumber(sequenceNumber);
}

// A FEC message names the media packets it protects by a base sequence number. When those are
// renumbered, the base must move equally far, or a receiver would rebuild the wrong packets.
// Payloads that are not FEC, or whose message can't be read or regenerated, come back unchanged.
std::shared_ptr<pipeline::Payload> BaseSwitchingStreamStrategy::EnsureFecPropertiesAreCorrectForNewSequenceNumber(
    const std::shared_ptr<pipeline::Payload>& payload, const uint64_t& sequenceNumber) const {
    if (!fecOptions_) {
        return payload;
    }
    const uint8_t red = fecOptions_->redPayloadType.value_or(protocol::sdp::SdpDefaults::kRedPayloadType);
    const uint8_t ulpfec = fecOptions_->fecPayloadType.value_or(protocol::sdp::SdpDefaults::kUlpFecPayloadType);
    if (!protocol::rtp::fec::FecUtilities::IsFecPacket(*payload, red, ulpfec)) {
        return payload;
    }
    protocol::rtp::fec::FecMessage message;
    if (!rewriter_->TryReadFecMessage(*payload, &message)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to parse FEC message. Payload: " << *payload);
        return payload;
    }
    // Unsigned wrap-around makes a downward shift work too: if payload 9002 leaves as 503, a base
    // of 8995 becomes 496. This fits as long as the protected packets were renumbered by the same
    // distance, as they are within one stretch.
    const uint64_t base = message.header.rolloverSequenceNumberBase + (sequenceNumber - payload->GetSequenceNumber());
    // The header holds the base twice, in full and as its low 16 bits, and both must agree: 65540
    // in full is 4 here.
    message.header.sequenceNumberBase = static_cast<uint16_t>(base & 0xffffu);
    message.header.rolloverSequenceNumberBase = base;
    // Copied for the failure text below, because message is moved from in the next call.
    const protocol::rtp::fec::FecPacketHeader header = message.header;
    std::shared_ptr<pipeline::Payload> regenerated;
    if (!rewriter_->TryGenerateFecPayload(red, ulpfec, std::move(message), sequenceNumber, payload, &regenerated)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to update FEC payload ["
                                       << *payload << "] containing updated FEC message header [" << header
                                       << "] with new sequence number [" << sequenceNumber << "]");
        return payload;
    }
    return regenerated;
}

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
