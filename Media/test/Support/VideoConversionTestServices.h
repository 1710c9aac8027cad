/*
 * Wires the objects a video stream conversion needs on top of the general conversion services, and
 * hands out conversion strategies that share them. The members build each other through their
 * default initializers, from observables at the top to videoBuilders at the bottom, so their order
 * is part of the wiring. Strategy is the way in for tests and reads nearly all of them, which
 * makes it usable only once the struct is fully constructed.
 */
#pragma once

#include "Common/Generic/TrivialFactory.h"
#include "Common/Math/IntervalExponentialMovingAverageFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "Media/Converter/VideoStreamConversionStrategy.h"
#include "Media/MediaCapturePipelineBuilderFactory.h"
#include "Media/MonitorFilterFactory.h"
#include "Media/MonitorFilterStateFactory.h"
#include "Media/NullPayloadToNativeFrameConverterStrategy.h"
#include "Media/PayloadPipelineObserverFactory.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/VideoPipelineBuilder.h"
#include "MediaTest/ConversionTestServices.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Protocol/Rtcp/BitRateControllerFactory.h"
#include "Protocol/Rtcp/BitRateLimitationMonitorFactory.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"

#include <memory>

namespace tavrin {
namespace media {
namespace test {

// Video stream conversions as the media object factory wires them: encoding through the capture pipeline
// builder, with the software codecs.
struct VideoConversionTestServices : ConversionTestServices {
    using NullConverters =
        generic::TrivialFactory<NullPayloadToNativeFrameConverterStrategy, IPayloadToNativeFrameConverterStrategy,
                                meta::TypeList<>, meta::TypeList<>>;
    using VideoBuilderFactory = generic::TrivialFactory<
        video::VideoPipelineBuilder, video::IVideoPipelineBuilder,
        meta::TypeList<std::shared_ptr<IPayloadPipelineBuilderFactory>, std::shared_ptr<video::CodecFiltersFactory>,
                       std::shared_ptr<const memory::BufferFactory>, std::shared_ptr<pipeline::PayloadFactory>,
                       std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>,
                       std::shared_ptr<environment::ITimeProvider>,
                       std::shared_ptr<const math::ThroughputCalculatorsFactory>, std::shared_ptr<logging::Logger>>,
        meta::TypeList<>>;

    // Each call makes a new strategy, but all of them share this struct's services, among them the
    // stream manager, parameters and observers, so state held there is common to them. Only the
    // output protocol and payload type differ. RTP has seven bits for a payload type, so it should
    // lie in 0 to 127.
    std::shared_ptr<converter::VideoStreamConversionStrategy> Strategy(pipeline::MediaProtocol output,
                                                                       uint8_t payloadType) const {
        return std::make_shared<converter::VideoStreamConversionStrategy>(
            output, payloadType, streams.streamManager, streamAdapterFactory, threadDispatchedStreamManager,
            streams.disposableFactory, sdpReaderWriter, bitRateControllers, bitRateMonitors, timeProvider,
            payloadFactory, payloadPipelineFactory, renderDeviceFactory, senderReports, bufferFactory,
            eventHandlerFactory, videoBuilders, parameters, observers, logger);
    }

    // First of the members because the bit rate controllers and the pipeline parameters below both
    // take it.
    std::shared_ptr<observable::ObservableFactory> observables = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(streams.disposableFactory), streams.disposableFactory);
    std::shared_ptr<const protocol::sdp::SdpStringReaderWriter> sdpReaderWriter =
        streams.sdpSupport.factory.GetStringReaderWriter();
    // The fake application status is created in place and no member keeps it, so a test has no
    // handle here to change it. A test that needs one has to hold the status in a member of its
    // own, declared above this one.
    std::shared_ptr<protocol::rtcp::BitRateControllerFactory> bitRateControllers =
        std::make_shared<protocol::rtcp::BitRateControllerFactory>(
            timeProvider, streams.disposableFactory, eventHandlerFactory,
            std::make_shared<tavrin::test::FakeApplicationStatus>(observables));
    std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory> bitRateMonitors =
        std::make_shared<protocol::rtcp::BitRateLimitationMonitorFactory>(eventHandlerFactory);
    // One instance serves every strategy made here, so a parameter source registered with it is
    // not private to a single conversion.
    std::shared_ptr<PayloadPipelineParametersFactory> parameters =
        std::make_shared<PayloadPipelineParametersFactory>(observables);
    std::shared_ptr<PayloadPipelineObserverFactory> observers =
        std::make_shared<PayloadPipelineObserverFactory>(threading.dispatcherFactory, eventHandlerFactory);
    // The throttling of key-frame requests takes the same time provider as the codecs, so both
    // follow one clock. The control packet factory is made for the codecs alone. NullConverters
    // fills the converter slot with a factory of null strategies, while the four null arguments
    // leave their slots empty; arguments go by position.
    std::shared_ptr<video::CodecFiltersFactory> codecs = std::make_shared<video::CodecFiltersFactory>(
        bufferFactory, payloadFactory,
        std::make_shared<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>(timeProvider), timeProvider,
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory, payloadFactory, timeProvider), nullptr,
        std::make_shared<NullConverters>(), nullptr, nullptr, nullptr, logger);
    // Must stay above capture and videoBuilders, which both take it. Its threads come from the
    // threading services of the base, so the pipelines use the same thread source as the rest of
    // the setup.
    std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory> threads =
        std::make_shared<pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>(
            std::make_shared<const pipeline::PayloadWithSinkFactory>(), threading.producerConsumerThreadFactory);
    // The capture pipelines that encoding runs through. The monitor filters get the shared thread
    // filter factory and the same event handlers and time provider as the pipeline itself.
    std::shared_ptr<MediaCapturePipelineBuilderFactory> capture = std::make_shared<MediaCapturePipelineBuilderFactory>(
        streams.disposableFactory, bufferFactory, eventHandlerFactory, payloadFactory, timeProvider,
        std::make_shared<MonitorFilterFactory>(
            std::make_shared<MonitorFilterStateFactory>(eventHandlerFactory, timeProvider), threads, logger),
        std::make_shared<const math::IntervalExponentialMovingAverageFactory>(), logger);
    // The arguments follow the first type list of VideoBuilderFactory one by one, so a change to
    // either needs the same change in the other. The null stands in the place of the throughput
    // calculators factory. Declared last, as it draws on capture, codecs and threads.
    std::shared_ptr<converter::VideoStreamConversionStrategy::VideoPipelineBuilderFactory> videoBuilders =
        std::make_shared<VideoBuilderFactory>(capture, codecs, bufferFactory, payloadFactory, threads, timeProvider,
                                              nullptr, logger);
};

}  // namespace test
}  // namespace media
}  // namespace tavrin
