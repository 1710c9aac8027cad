/*
 * Carries RTCP sender reports past the transcoder, which handles only the media itself. A chain of
 * filters is built once per output: the SSRC change, an optional delay, then an adapter to the
 * sink that publishes on the output. A handler registered on the input stream pushes each report
 * into the head of that chain.
 */
#include "Stream/Transcoder/TranscoderSenderReportPipeline.h"

#include "Media/ProcessedStreamFactory.h"
#include "Media/RtcpSenderReportStreamSinkFilter.h"
#include "Pipeline/Generic/Filter.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportDelayFilter.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportSsrcChangingFilter.h"
#include "Webrtc/IStream.h"
#include "Webrtc/IStreamOrigin.h"

#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {
namespace {

using Report = std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>;
using Stage = pipeline::generic::Filter<const Report>;

// Hands the reports of the protocol stages to the stream sink, whose values are not const.
class ToStreamSink final : public pipeline::generic::ISink<const Report> {
public:
    explicit ToStreamSink(std::shared_ptr<RtcpSenderReportStreamSinkFilter> sink) : sink_(std::move(sink)) {}
    void Sink(const Report& report) override { sink_->Sink(report); }

private:
    const std::shared_ptr<RtcpSenderReportStreamSinkFilter> sink_;
};

}  // namespace

void TranscoderSenderReportPipeline::Create(const ProcessedStreamFactory& processedStreamFactory,
                                            const std::shared_ptr<webrtc::IStream>& inputStream,
                                            const std::shared_ptr<webrtc::IStreamOrigin>& outputOrigin,
                                            const pipeline::PayloadIdentifier& outputIdentifier,
                                            const std::optional<std::chrono::milliseconds>& playoutBuffer) {
    std::vector<std::shared_ptr<Stage>> stages;
    // An SSRC is a 32-bit field in RTCP, hence the narrowing of the identifier's value.
    stages.push_back(std::make_shared<protocol::rtcp::parsing::RtcpSenderReportSsrcChangingFilter>(
        static_cast<uint32_t>(outputIdentifier.GetValue())));
    // VideoFactory holds the media back by the same duration, so undelayed reports would run ahead
    // of the packets they describe.
    if (playoutBuffer) {
        stages.push_back(std::make_shared<protocol::rtcp::parsing::RtcpSenderReportDelayFilter>(
            processedStreamFactory.GetLogger(), processedStreamFactory.GetTimeProvider(), *playoutBuffer));
    }
    // With two stages, index 0 is linked to stage 1 and the loop ends; with one stage, 0 + 1 < 1
    // is false and nothing is linked here.
    for (size_t index = 0; index + 1 < stages.size(); ++index) {
        stages[index]->SetSinkOnce(stages[index + 1]);
    }
    // The weak pointer keeps the handler from owning the output: the output holds the
    // registration, and a strong pointer back to it could keep both alive.
    stages.back()->SetSinkOnce(std::make_shared<ToStreamSink>(
        std::make_shared<RtcpSenderReportStreamSinkFilter>(std::weak_ptr<webrtc::IStreamOrigin>(outputOrigin))));
    const std::shared_ptr<Stage> head = stages.front();
    // The handler captures the whole vector as well as the head, so the later stages live as long
    // as the handler does.
    outputOrigin->AddDisposable(
        inputStream->RegisterSenderReportHandler(webrtc::StreamListener<Report>([head, stages](const Report& report) {
            head->Sink(report);
            return true;
        })));
}

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
