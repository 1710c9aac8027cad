#include "Media/ProcessedStreamFactory.h"

#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ProducerConsumerOverflowPolicy.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Media/Audio/OpusUtilities.h"

namespace tavrin {
namespace media {
namespace {

constexpr size_t kMultiBitRateStreamPipelineCapacity = 1000;
constexpr char kMultiBitRateStreamPipelineDispatcherName[] = "IDispatcher_MultiBitRateStreamPipeline";
// Work dispatched from the dispatcher's own thread runs at once instead of queueing behind itself.
constexpr bool kAlwaysQueue = false;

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

}  // namespace media
}  // namespace tavrin
