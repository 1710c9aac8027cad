#include "Rtp/PlayoutDelayHeaderExtensionAddingFilter.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtension.h"
#include "Protocol/Sdp/HeaderExtensionElementDataType.h"
#include "Rtp/HeaderExtensionBytes.h"
#include "Rtp/Parsing/RtpHeaderExtensionBuilder.h"

#include <algorithm>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {
constexpr int64_t kMillisecondsPerUnit = 10;
constexpr int64_t kLargestUnits = 4095;

uint32_t ToUnits(const std::chrono::milliseconds& delay) {
    return static_cast<uint32_t>(std::clamp<int64_t>(delay.count() / kMillisecondsPerUnit, 0, kLargestUnits));
}
}  // namespace

PlayoutDelayHeaderExtensionAddingFilter::PlayoutDelayHeaderExtensionAddingFilter(
    const std::shared_ptr<IPlayoutDelayUpdateStrategy>& playoutDelayUpdateStrategy,
    const std::chrono::milliseconds& maximumPlayoutDelay,
    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
    const parsing::RtpHeaderExtensionReader& headerExtensionReader,
    const std::shared_ptr<const parsing::RtpHeaderExtensionMap>& headerExtensionMap)
    : playoutDelayUpdateStrategy_(playoutDelayUpdateStrategy),
      maximumPlayoutDelay_(maximumPlayoutDelay),
      extendedPayloadBuilderFactory_(extendedPayloadBuilderFactory),
      headerExtensionReader_(headerExtensionReader),
      headerExtensionMap_(headerExtensionMap) {}

uint32_t PlayoutDelayHeaderExtensionAddingFilter::EncodeDelays(const std::chrono::milliseconds& minimum,
                                                               const std::chrono::milliseconds& maximum) {
    const uint32_t maximumUnits = ToUnits(maximum);
    return std::min(ToUnits(minimum), maximumUnits) << 12 | maximumUnits;
}

void PlayoutDelayHeaderExtensionAddingFilter::Print(std::ostream* stream) const {
    *stream << "PlayoutDelayHeaderExtensionAddingFilter[minimumPlayoutDelay="
            << playoutDelayUpdateStrategy_->GetCurrentValue().count()
            << "ms,maximumPlayoutDelay=" << maximumPlayoutDelay_.count() << "ms]";
}

void PlayoutDelayHeaderExtensionAddingFilter::ApplyFilter(
    pipeline::PayloadContainer&& container, const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    const std::shared_ptr<pipeline::Payload>& payload = container.payload;
    if (payload == nullptr || payload->GetMediaType() != pipeline::MediaType::kRtp) {
        sink(std::move(container));
        return;
    }
    const bool firstOfFrame = previousPacketEndedFrame_;
    previousPacketEndedFrame_ = payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
    if (!firstOfFrame) {
        sink(std::move(container));
        return;
    }
    const pipeline::rtp::RtpPayloadInfo& info = payload->GetPayloadInfo().GetRtpInfo();
    parsing::RtpHeaderExtensionBuilder builder(headerExtensionMap_);
    if (info.extensionHeaderSize != 0) {
        parsing::RtpHeaderExtension read;
        if (headerExtensionReader_.TryRead(memory::Buffer2View<const uint8_t*>(payload->GetBuffer2()),
                                           info.extensionHeaderSize, nullptr, &read)) {
            builder.WithHeaderExtension(std::move(read));
        } else {
            TAVRIN_DEBUG_ASSERT(false, "Unable to read header extension buffer ["
                                           << HeaderExtensionBytes::HexOfFirstBytes(*payload, info.extensionHeaderSize)
                                           << "] from payload [" << *payload << "]");
        }
    }
    const std::chrono::milliseconds minimum = playoutDelayUpdateStrategy_->ComputeUpdatedValue(
        environment::ITimeProvider::SteadyClockTimePoint(payload->GetTimeStamp()));
    builder.WithElement(sdp::HeaderExtensionElementDataType::kPlayoutDelay,
                        EncodeDelays(minimum, maximumPlayoutDelay_));
    parsing::RtpHeaderExtension extension;
    std::shared_ptr<pipeline::Payload> built;
    if (!builder.TryBuildHeaderExtension(&extension) || !extendedPayloadBuilderFactory_->CreateExtendedPayloadBuilder()
                                                             .WithPayload(payload)
                                                             .WithHeaderExtension(extension)
                                                             .TryBuildPayload(&built)) {
        TAVRIN_DEBUG_ASSERT(
            false, "Unable to build payload with updated header extension. Input payload [" << *payload << "]");
        return;
    }
    container.payload = std::move(built);
    sink(std::move(container));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
