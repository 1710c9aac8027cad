#include "Stream/Exporting/StageHelper.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/System/Checks.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAdjuster.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SdpMediaBuilder.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamHelper.h"

#include <sstream>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

std::string StageHelper::CreateCname(const random::AlphaNumericRandomStringGenerator& generator) {
    return generator.Generate(kCnameLength);
}

std::string StageHelper::WriteMpegTsDescription(const std::shared_ptr<webrtc::IStreamSubscription>& source,
                                                uint32_t outputSsrc,
                                                protocol::sdp::XSdpOriginationValueType origination,
                                                const random::AlphaNumericRandomStringGenerator& generator) {
    const auto mediaType = webrtc::StreamHelper::GetMediaType(source);
    const auto clockRate = webrtc::StreamHelper::GetFirstClockRate(source);
    const auto payloadType = protocol::sdp::SdpDefaults::kMpegTsPayloadType;
    std::ostringstream text;
    text << "m=" << mediaType << " 1 RTP/AVPF " << payloadType << "\n"
         << "a=mid:" << mediaType << "\n"
         << "a=rtpmap:" << payloadType << " " << pipeline::MediaProtocol::kMp2t << "/" << clockRate << "\n"
         << "a=sendonly\n"
         << "a=x-origin\n"
         << "a=x-sdp-origination:" << origination << "\n"
         << "a=ssrc:" << outputSsrc << " cname:" << CreateCname(generator) << "\n";
    std::string label;
    if (webrtc::StreamHelper::TryGetLabel(source, &label)) {
        text << "a=ssrc:" << outputSsrc << " label:" << label << "\n";
    }
    return text.str();
}

std::shared_ptr<protocol::sdp::Sdp> StageHelper::CopyDescriptionWithSsrc(
    const protocol::sdp::SdpBuilderFactory& sdpBuilderFactory, const protocol::sdp::SdpAdjuster& sdpAdjuster,
    const std::shared_ptr<protocol::sdp::Sdp>& input, protocol::sdp::SdpMediaSsrc ssrc) {
    const auto mediaCount = input->GetSdpMedias().size();
    TAVRIN_CHECK(mediaCount == 1, "Expected input stream SDP to have 1 media, actual count: [" << mediaCount << "]");
    const auto builder = sdpBuilderFactory.CreateSdpBuilder();
    builder->WithSdp(input);
    const auto mediaBuilders = builder->GetSdpMediaBuilders();
    TAVRIN_CHECK(mediaBuilders.size() == 1,
                 "There should only ever be one media in a SdpBuilder created from an IStream, found ["
                     << mediaBuilders.size() << "]");
    sdpAdjuster.UpdateOrAddSsrc(mediaBuilders.begin()->second->GetSdpHasLineValueBuilder(), ssrc);
    return builder->BuildSdp();
}

void StageHelper::AttachPipeline(
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
    const std::shared_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>>& pipeline, std::string name) {
    const std::weak_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>> weakPipeline = pipeline;
    subscription->AddDisposable(subscription->RegisterRtpMessageHandler(
        [weakPipeline](const std::shared_ptr<pipeline::Payload>& payload) {
            const auto alive = weakPipeline.lock();
            if (!alive) {
                return false;
            }
            alive->ApplyFilters(payload);
            return true;
        },
        std::move(name)));
    subscription->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(pipeline));
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
