#include "Master/ApplicationTrackEncodingAdapter.h"

#include "Common/System/Checks.h"
#include "Common/System/TavrinException.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"
#include "Webrtc/StreamHelper.h"

#include <limits>

namespace tavrin {
namespace webrtc {
namespace master {

ApplicationTrackEncodingAdapter::ApplicationTrackEncodingAdapter(
    const TrackParameters& parameters, std::shared_ptr<protocol::rtp::IRtpMessageSource> source,
    std::shared_ptr<const environment::ITimeProvider> timeProvider)
    : parameters_(parameters), source_(std::move(source)), timeProvider_(std::move(timeProvider)) {}

bool ApplicationTrackEncodingAdapter::TryCreateApplicationTrackEncodingAdapter(
    const std::shared_ptr<IStreamOrigin>& origin, const ApplicationTrackEncodingAdapterFactory& factory,
    const std::shared_ptr<logging::Logger>& /*logger*/, std::shared_ptr<ApplicationTrackEncodingAdapter>* adapter) {
    if (origin == nullptr) {
        return false;
    }
    TrackParameters parameters;
    try {
        const auto payloadTypes = StreamHelper::GetRtpPayloadTypes(origin);
        TAVRIN_DEBUG_ASSERT(payloadTypes.size() == 1, "Must have exactly one RTP payload type, others will be ignored");
        parameters.payloadType = static_cast<uint8_t>(payloadTypes.front() & 0x7f);
        parameters.ssrc = StreamHelper::GetSsrc(origin);
        parameters.firstClockRate = StreamHelper::GetFirstClockRate(origin);
        parameters.clockRates = StreamHelper::GetClockRates(origin);
    } catch (const system::TavrinException&) {
        // The reader's fatal check has logged why; a track that cannot be described is not built.
        return false;
    }
    *adapter = std::make_shared<ApplicationTrackEncodingAdapter>(
        parameters, factory.streamAdapterFactory->CreateStreamOriginToRtpMessageSourceAdapter(origin),
        factory.timeProvider);
    return true;
}

uint64_t ApplicationTrackEncodingAdapter::ToRtpTimeStamp(uint32_t clockRate, int64_t microseconds) {
    if (microseconds <= 0) {
        return 0;
    }
    const unsigned __int128 ticks =
        static_cast<unsigned __int128>(clockRate) * static_cast<unsigned __int128>(microseconds) / 1000000u;
    return ticks > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                        : static_cast<uint64_t>(ticks);
}

void ApplicationTrackEncodingAdapter::PublishPayload(const std::shared_ptr<pipeline::Payload>& payload) {
    if (payload == nullptr || payload->GetMediaType() == pipeline::MediaType::kControl) {
        return;
    }
    const auto found = parameters_.clockRates.find(payload->GetMediaProtocol());
    const uint32_t clockRate = found != parameters_.clockRates.end() ? found->second : parameters_.firstClockRate;
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();

    pipeline::rtp::RtpPayloadInfo info;
    info.type = parameters_.payloadType;
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaType(pipeline::MediaType::kRtp)
        .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp))
        .WithTimeStamp(pipeline::Payload::TimeStamp(now))
        .WithRtpTimeStamp(ToRtpTimeStamp(clockRate, now))
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(parameters_.ssrc));
    source_->PublishRtpMessage(builder.BuildPayloadWithMoving());
}

void ApplicationTrackEncodingAdapter::Print(std::ostream* stream) const {
    *stream << "ApplicationTrackEncodingAdapter[]";
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
