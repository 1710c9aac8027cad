/*
 * Builds the stream, pipeline and sender-report services that a conversion test needs, with one
 * dispatcher to run work on. ConversionTestServices makes them all in its member initialisers,
 * each from members above it, so the order of declaration is the order of wiring. The
 * sender-report side is given SharedOutgoingStatistics, which answers every request with one
 * preset record, so a test has counts without sending a packet. A test posts its work to the
 * dispatcher and calls Drain before it looks at the results.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Media/Converter/SenderReportPipelineFactory.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Protocol/Rtcp/IOutgoingRtpStatisticsRegistry.h"
#include "Protocol/Rtcp/SenderReportPipelineFactory.h"
#include "Protocol/Rtp/RtpStatistics.h"
#include "Webrtc/StreamAdapterFactory.h"
#include "Webrtc/ThreadDispatchedStreamFactory.h"
#include "Webrtc/ThreadDispatchedStreamManager.h"
#include "WebrtcTest/StreamTestServices.h"

#include <chrono>
#include <future>
#include <memory>

namespace tavrin {
namespace media {
namespace test {

// The outgoing statistics of every SSRC: one record, as a connection's send pipeline would count it.
class SharedOutgoingStatistics final : public protocol::rtcp::IOutgoingRtpStatisticsRegistry {
public:
    // Presets one packet of 1000 octets. Nothing in the class changes the record afterwards.
    SharedOutgoingStatistics() {
        protocol::rtp::RtpStatisticsRecord record;
        record.packetCount = 1;
        record.octetCount = 1000;
        statistics_->SetStatisticsRecord(record);
    }

    // The identifier and the SSRC are ignored, and each caller gets the same object, not a copy:
    // what one caller writes to it, the others read. The null result means that there is nothing
    // to release, as the registry itself keeps the statistics.
    std::unique_ptr<disposable::IDisposable> CreateOutgoingStatisticsIfNotExist(
        protocol::rtp::SubscriptionStreamIdentifier, protocol::rtp::parsing::RtpSsrc,
        std::shared_ptr<protocol::rtp::RtpStatistics>* statistics) override {
        *statistics = statistics_;
        return nullptr;
    }

private:
    const std::shared_ptr<protocol::rtp::RtpStatistics> statistics_ = std::make_shared<protocol::rtp::RtpStatistics>();
};

// The stream layer, a connection dispatcher and the sender-report pipelines of streams made in the process,
// wired as the object factories wire them.
struct ConversionTestServices {
    // Has to be spelled out, because declaring the copy constructor, even as deleted, takes away
    // the implicit default one.
    ConversionTestServices() = default;
    ConversionTestServices(const ConversionTestServices&) = delete;
    ConversionTestServices& operator=(const ConversionTestServices&) = delete;

    // Runs on the dispatcher and waits until it did: everything posted before has run. The task shares
    // the promise, so one that runs after the wait gave up has it still.
    void Drain() const {
        const auto done = std::make_shared<std::promise<void>>();
        dispatcher->Post([done] { done->set_value(); }, "Drain");
        // The limit keeps a stuck dispatcher from hanging the test run. Drain returns the same way
        // whether or not the task ran, so it is the caller's own expectations that show the work
        // was done.
        done->get_future().wait_for(std::chrono::seconds(10));
    }

    // Stands first because the dispatcher at the end is made by its factory, and so outlives that
    // dispatcher.
    tavrin::test::ThreadingTestServices threading;
    webrtc::test::StreamTestServices streams;
    std::shared_ptr<environment::ITimeProvider> timeProvider = std::make_shared<environment::TimeProvider>();
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<pipeline::PayloadFactory> payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory =
        std::make_shared<event::EventHandlerFactory>(streams.disposableFactory);
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("ConversionTest", boost::none, false);
    std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory =
        std::make_shared<pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger);
    std::shared_ptr<PayloadPipelineRenderDeviceFactory> renderDeviceFactory =
        std::make_shared<PayloadPipelineRenderDeviceFactory>(logger);
    std::shared_ptr<webrtc::StreamAdapterFactory> streamAdapterFactory =
        std::make_shared<webrtc::StreamAdapterFactory>();
    // Takes the event handler factory of `streams`, not the one declared above, which goes to the
    // converter's sender reports.
    std::shared_ptr<webrtc::ThreadDispatchedStreamManager> threadDispatchedStreamManager =
        std::make_shared<webrtc::ThreadDispatchedStreamManager>(std::make_shared<webrtc::ThreadDispatchedStreamFactory>(
            streams.subscriptionFactory, streams.eventHandlerFactory, streams.disposableFactory));
    std::shared_ptr<SharedOutgoingStatistics> statistics = std::make_shared<SharedOutgoingStatistics>();
    // Shares the buffer factory, payload factory and clock with the rest, and gets its counts from
    // `statistics`, which therefore has to be declared before it.
    std::shared_ptr<protocol::rtcp::SenderReportPipelineFactory> rtcpSenderReports =
        protocol::rtcp::SenderReportPipelineFactory::Create(
            bufferFactory, payloadPipelineFactory,
            std::make_shared<pipeline::ControlPacketFactory>(bufferFactory, payloadFactory, timeProvider), statistics,
            streams.disposableFactory, timeProvider, logger);
    // Two classes have this name: the one from the RTCP namespace above is handed to this one from
    // the converter namespace, as its last argument.
    std::shared_ptr<converter::SenderReportPipelineFactory> senderReports =
        std::make_shared<converter::SenderReportPipelineFactory>(streamAdapterFactory, threadDispatchedStreamManager,
                                                                 renderDeviceFactory, streams.disposableFactory,
                                                                 eventHandlerFactory, rtcpSenderReports);
    // Declared last and so destroyed first, while the services that its tasks may use still exist.
    std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher = std::make_shared<threading::ThreadsafeDispatcher>(
        threading.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            1000, "ConversionTest", threading::ProducerConsumerOverflowPolicy::Fail, false));
};

}  // namespace test
}  // namespace media
}  // namespace tavrin
