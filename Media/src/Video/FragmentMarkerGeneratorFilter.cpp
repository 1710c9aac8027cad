#include "FragmentMarkerGeneratorFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/Fec/FecUtilities.h"
#include "Protocol/Sdp/SdpDefaults.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace video {
namespace {

constexpr int64_t kUnreadableLogInterval = 2000000;

system::InputDropCounter fragmentMarkerUnsupportedTypes("rtp-unsupported-payload-type");
system::InputDropCounter fragmentMarkerEmptyPackets("rtp-without-payload");
system::InputDropCounter fragmentMarkerUnreadableUnits("rtp-unreadable-fragment-flags");

// One throttle for the unreadable-packet warning of every filter: the last time it went out, and
// how many were held back since.
std::atomic<int64_t> unreadableLoggedAt{std::numeric_limits<int64_t>::min() / 2};
std::atomic<uint64_t> unreadableDropped{0};

// True when the warning may go out now; *dropped receives the count held back since the last one.
bool PassUnreadableWarning(uint64_t* dropped) {
    const int64_t now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    int64_t last = unreadableLoggedAt.load();
    while (now - last >= kUnreadableLogInterval) {
        if (unreadableLoggedAt.compare_exchange_weak(last, now)) {
            *dropped = unreadableDropped.exchange(0);
            return true;
        }
    }
    ++unreadableDropped;
    return false;
}

std::string HexOf(const memory::IBuffer& data) {
    std::ostringstream text;
    logging::LoggingUtilities::HexByteBufferToStream(&text, data);
    return text.str();
}

}  // namespace

FragmentMarkerGeneratorFilter::FragmentMarkerGeneratorFilter(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory, const PayloadTypes& payloadTypes,
    const std::shared_ptr<const FragmentAnalyzers>& fragmentAnalyzers,
    const boost::optional<protocol::rtp::fec::FecOptions>& fecOptions, const std::shared_ptr<logging::Logger>& logger)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      payloadTypes_(payloadTypes.begin(), payloadTypes.end()),
      fragmentAnalyzers_(fragmentAnalyzers),
      fecOptions_(fecOptions),
      logger_(logger) {}

bool FragmentMarkerGeneratorFilter::IsFecPacket(const pipeline::Payload& payload) const {
    if (!fecOptions_) {
        return false;
    }
    return protocol::rtp::fec::FecUtilities::IsFecPacket(
        payload, fecOptions_->redPayloadType.value_or(protocol::sdp::SdpDefaults::kRedPayloadType),
        fecOptions_->fecPayloadType.value_or(protocol::sdp::SdpDefaults::kUlpFecPayloadType));
}

const IFragmentAnalyzer* FragmentMarkerGeneratorFilter::FindAnalyzer(protocol::sdp::SdpRtpPayloadType type) const {
    const auto protocol = payloadTypes_.find(type);
    if (protocol == payloadTypes_.end() || !fragmentAnalyzers_) {
        return nullptr;
    }
    const auto analyzer = fragmentAnalyzers_->find(protocol->second);
    return analyzer == fragmentAnalyzers_->end() ? nullptr : analyzer->second.get();
}

void FragmentMarkerGeneratorFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kRtp || IsFecPacket(*payload)) {
        sink(payload);
        return;
    }
    const auto& rtp = payload->GetPayloadInfo().GetRtpInfo();
    const IFragmentAnalyzer* analyzer = FindAnalyzer(rtp.type);
    if (analyzer == nullptr) {
        TAVRIN_DROP_INPUT_TO(logger_, fragmentMarkerUnsupportedTypes)
            << "Unsupported rtpPayloadType [" << static_cast<unsigned>(rtp.type) << "], for payload [" << *payload
            << "]";
        sink(payload);
        return;
    }
    if (!payload->HasMediaDataAsIBuffer()) {
        TAVRIN_DEBUG_ASSERT(false, "RTP packet [" << *payload << "] must have a buffer");
        return;
    }
    const auto& data = payload->GetMediaData();
    const uint32_t offset = rtp.headerSize + rtp.extensionHeaderSize;
    if (offset >= data->GetSize()) {
        TAVRIN_DROP_INPUT_TO(logger_, fragmentMarkerEmptyPackets)
            << "RTP packet [" << *payload << "] must have a payload: " << HexOf(*data);
        return;
    }
    const std::shared_ptr<const memory::IBuffer> unit = offset == 0 ? data : data->Slice(offset);

    const auto flags = analyzer->TryReadFragmentFlagsOfUnit(unit, payload->GetMarker());
    if (!flags) {
        fragmentMarkerUnreadableUnits.CountOnly();
        uint64_t dropped = 0;
        if (PassUnreadableWarning(&dropped)) {
            TAVRIN_LOG(logger_, Warn) << "[" << *analyzer << "] failed to TryReadFragmentFlagsOfUnit() for payload ["
                                      << *payload << "] with media protocol [" << analyzer->GetMediaProtocol() << "]"
                                      << (dropped != 0 ? " -- dropped [" + std::to_string(dropped) +
                                                             "] such message(s) in the past [2s]"
                                                       : std::string());
        }
        sink(payload);
        return;
    }
    uint8_t marker = 0;
    if (flags->first) {
        marker += analyzer->IsFirstFragmentOfKeyFrame(unit) ? kFirstFragmentOfKeyFrame : kFirstFragment;
    }
    if (flags->second) {
        marker += kLastFragment;
    }
    if (marker == payload->GetFragMarker()) {
        sink(payload);
        return;
    }
    pipeline::PayloadBuilder builder(payload);
    sink(builder.WithFragMarker(marker).BuildPayloadWithMoving());
}

void FragmentMarkerGeneratorFilter::Print(std::ostream* stream) const {
    *stream << "FragmentMarkerGeneratorFilter[]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
