#include "Media/ProcessedStreamFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ProducerConsumerOverflowPolicy.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Media/Audio/OpusUtilities.h"
#include "Media/ProcessedStreamException.h"
#include "Pipeline/GenericFilter.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Webrtc/IStream.h"
#include "Webrtc/IStreamOrigin.h"

#include <boost/regex.hpp>

#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace {

constexpr size_t kMultiBitRateStreamPipelineCapacity = 1000;
constexpr char kMultiBitRateStreamPipelineDispatcherName[] = "IDispatcher_MultiBitRateStreamPipeline";
// Work dispatched from the dispatcher's own thread runs at once instead of queueing behind itself.
constexpr bool kAlwaysQueue = false;
constexpr char kSsrcChangingFilterName[] = "ssrc changing";

#define TAVRIN_THROW_PROCESSED_STREAM(message) throw ProcessedStreamException(__PRETTY_FUNCTION__, __LINE__, (message))

}  // namespace

ProcessedStreamFactory::ProcessedStreamFactory(
    const std::shared_ptr<webrtc::StreamFactory>& streamFactory,
    const std::shared_ptr<webrtc::StreamAdapterFactory>& streamAdapterFactory,
    const std::shared_ptr<threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<webrtc::ThreadDispatchedStreamManager>& threadDispatchedStreamManager,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& sdpStringReaderWriter,
    const std::shared_ptr<protocol::rtcp::IBitRateControllerFactory>& bitRateControllerFactory,
    const std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory>& bitRateLimitationMonitorFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>& payloadPipelineFactory,
    const std::shared_ptr<PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
    const std::shared_ptr<video::CodecFiltersFactory>& codecFiltersFactory,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<PayloadPipelineParametersFactory>& payloadPipelineParametersFactory,
    const std::shared_ptr<PayloadPipelineObserverFactory>& payloadPipelineObserverFactory,
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
        producerConsumerThreadFilterBuilderFactory,
    const std::shared_ptr<threading::ThreadFactory>& threadFactory,
    const std::shared_ptr<protocol::rtp::fec::FecEncodingStrategyFactory>& fecEncodingStrategyFactory,
    const std::shared_ptr<protocol::rtp::parsing::RtpHeaderReaderFactory>& rtpHeaderReaderFactory,
    const std::shared_ptr<protocol::rtp::parsing::RtpHeaderWriterFactory>& rtpHeaderWriterFactory,
    const std::shared_ptr<protocol::rtp::parsing::RtpHeaderExtensionBuilderFactory>& rtpHeaderExtensionBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : streamFactory_(streamFactory),
      streamAdapterFactory_(streamAdapterFactory),
      dispatcherFactory_(dispatcherFactory),
      threadDispatchedStreamManager_(threadDispatchedStreamManager),
      disposableFactory_(disposableFactory),
      sdpStringReaderWriter_(sdpStringReaderWriter),
      bitRateControllerFactory_(bitRateControllerFactory),
      bitRateLimitationMonitorFactory_(bitRateLimitationMonitorFactory),
      timeProvider_(timeProvider),
      payloadFactory_(payloadFactory),
      controlPacketFactory_(controlPacketFactory),
      payloadPipelineFactory_(payloadPipelineFactory),
      payloadPipelineRenderDeviceFactory_(payloadPipelineRenderDeviceFactory),
      codecFiltersFactory_(codecFiltersFactory),
      bufferFactory_(bufferFactory),
      eventHandlerFactory_(eventHandlerFactory),
      payloadPipelineParametersFactory_(payloadPipelineParametersFactory),
      payloadPipelineObserverFactory_(payloadPipelineObserverFactory),
      producerConsumerThreadFilterBuilderFactory_(producerConsumerThreadFilterBuilderFactory),
      threadFactory_(threadFactory),
      fecEncodingStrategyFactory_(fecEncodingStrategyFactory),
      rtpHeaderReaderFactory_(rtpHeaderReaderFactory),
      rtpHeaderWriterFactory_(rtpHeaderWriterFactory),
      rtpHeaderExtensionBuilderFactory_(rtpHeaderExtensionBuilderFactory),
      logger_(logger),
      opusUtilities_(std::make_shared<audio::OpusUtilities>(bufferFactory_)),
      multiBitRateStreamPipelineDispatcher_(
          dispatcherFactory_->EnsureThreadSafety(dispatcherFactory_->CreateProducerConsumerBasedDispatcher(
              kMultiBitRateStreamPipelineCapacity, kMultiBitRateStreamPipelineDispatcherName,
              threading::ProducerConsumerOverflowPolicy::DropEarliest, kAlwaysQueue))) {}

std::shared_ptr<protocol::sdp::Sdp> ProcessedStreamFactory::ChangeSdpSsrc(
    const std::shared_ptr<protocol::sdp::Sdp>& sdp, const protocol::sdp::SdpMediaSsrc& ssrc) const {
    using protocol::sdp::SdpAccessHelper;
    if (sdp->GetSdpMedias().size() != 1) {
        TAVRIN_THROW_PROCESSED_STREAM("Sdp must have exactly one media track");
    }
    if (SdpAccessHelper::GetSsrcs(sdp->GetSdpMedias().front()).size() != 1) {
        TAVRIN_THROW_PROCESSED_STREAM("Media must have exactly one ssrc");
    }
    std::string text;
    TAVRIN_CHECK(sdpStringReaderWriter_->TryToString(*sdp, &text), "Unable to write the description");
    static const boost::regex kSsrcLine("(a=ssrc):(\\d+)", boost::regex::perl);
    const std::string changed = boost::regex_replace(text, kSsrcLine, "$1:" + std::to_string(ssrc));

    std::shared_ptr<protocol::sdp::Sdp> result;
    if (!sdpStringReaderWriter_->TryFromString(changed, &result) || !result) {
        TAVRIN_THROW_PROCESSED_STREAM("Failed to create SDP");
    }
    const auto ssrcs = result->GetSdpMedias().empty() ? std::vector<protocol::sdp::SdpMediaSsrc>()
                                                      : SdpAccessHelper::GetSsrcs(result->GetSdpMedias().front());
    if (ssrcs.size() != 1) {
        std::ostringstream message;
        message << "Modified sdp must have exactly one ssrc but it has [";
        for (size_t index = 0; index < ssrcs.size(); ++index) {
            message << (index == 0 ? "" : ", ") << ssrcs[index];
        }
        message << "]";
        TAVRIN_THROW_PROCESSED_STREAM(message.str());
    }
    if (ssrcs.front() != ssrc) {
        TAVRIN_THROW_PROCESSED_STREAM("Ssrc [" + std::to_string(ssrc) + "] must be changed");
    }
    return result;
}

std::shared_ptr<pipeline::IPayloadFilter2<pipeline::SharedPayloadFlow>>
ProcessedStreamFactory::CreateSsrcChangingFilter(const pipeline::PayloadIdentifier& outputIdentifier) const {
    TAVRIN_LOG(logger_, Info) << "ProcessedStreamFactory creating SsrcChangingFilter with outputSsrc ["
                              << outputIdentifier.GetValue() << "]";
    return std::make_shared<pipeline::GenericFilter<pipeline::SharedPayloadFlow>>(
        [outputIdentifier](const std::shared_ptr<pipeline::Payload>& payload,
                           const pipeline::MediaSinkHandler2<pipeline::SharedPayloadFlow>& sink) {
            pipeline::PayloadBuilder builder(payload);
            builder.WithPayloadIdentifier(outputIdentifier);
            sink(builder.BuildPayloadWithMoving());
        },
        kSsrcChangingFilterName);
}

void ProcessedStreamFactory::RedirectSenderReports(const std::shared_ptr<webrtc::IStream>& source,
                                                   const std::shared_ptr<webrtc::IStreamOrigin>& target) const {
    using Report = std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>;
    const std::weak_ptr<webrtc::IStreamOrigin> weakTarget = target;
    source->AddDisposable(
        source->RegisterSenderReportHandler(webrtc::StreamListener<Report>([weakTarget](const Report& report) {
            const auto alive = weakTarget.lock();
            if (!alive) {
                return false;
            }
            alive->PublishSenderReport(report);
            return true;
        })));
}

void ProcessedStreamFactory::RedirectTmmbr(const std::shared_ptr<webrtc::IStream>& source,
                                           const std::shared_ptr<webrtc::IStreamOrigin>& target) const {
    using Request = protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest;
    const std::weak_ptr<webrtc::IStreamOrigin> weakTarget = target;
    source->AddDisposable(source->RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        webrtc::StreamListener<Request>([weakTarget](const Request& request) {
            const auto alive = weakTarget.lock();
            if (!alive) {
                return false;
            }
            alive->PublishTemporaryMaximumMediaStreamBitRate(request);
            return true;
        })));
}

}  // namespace media
}  // namespace tavrin
