/*
 * Records what comes out of a media stage and builds the stage factories that tests run. A
 * recorder subscribes to a stream origin and stores payloads under a mutex as its handler is
 * called, while the test thread works on copies of that list. The services struct hands one set of
 * stream, SDP and payload services to the factories it makes, so stages made from one instance
 * work on the same stream manager. Choose the clock before the first factory is made, since a
 * factory receives the pointer held at that moment.
 */
#pragma once

#include "Common/Generic/TrivialFactory.h"
#include "Common/Memory/BitReader.h"
#include "Common/Memory/FileBufferReaderWriterFactory.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/WaitUntil.h"
#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/Stream/Exporting/DemuxerFactory.h"
#include "Media/Stream/Exporting/DepackagerFactory.h"
#include "Media/Stream/Exporting/ExporterFactory.h"
#include "Media/Stream/Exporting/ImporterFactory.h"
#include "Media/Stream/Exporting/MuxerFactory.h"
#include "Media/Stream/Exporting/PackagerFactory.h"
#include "Media/Stream/Exporting/PrePostRollFlaggerFactory.h"
#include "Media/Stream/Exporting/PreRollDecoderFactory.h"
#include "Media/Stream/Exporting/RateRegulatorFactory.h"
#include "Media/Stream/Exporting/TimeStampSplicerFactory.h"
#include "Media/Stream/ProcessedStreamSdpMediaBuilder.h"
#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264AnnexBParsingIteratorFactory.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"
#include "MediaTest/SenderReportSynchronizationFactory.h"
#include "MediaTest/TranscoderTestServices.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadRewriter.h"
#include "Protocol/Sdp/SdpAdjuster.h"
#include "Protocol/Sdp/SdpDefaultBuilderUtilities.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace test {

// What a subscriber of a stage's output saw: each payload with the steady time it arrived at.
class ReceivedPayloads {
public:
    // The shared pointer keeps a recorded payload alive, and counts as one more owner, for as long
    // as the recorder or a copy of its list holds the entry.
    struct Entry {
        std::shared_ptr<pipeline::Payload> payload;
        // Taken from the real steady clock even when a stage clock is given, so the span between
        // two arrivals is real elapsed time, whatever the stage's clock says.
        std::chrono::steady_clock::time_point arrival;
        // The stage's clock at arrival, in microseconds, when one was given.
        int64_t clockMicroseconds = 0;
        // It arrived handed over, for the subscriber to change where it lies.
        bool handedOver = false;
    };

    // Registers the handler in the constructor body, when the mutex and the list have already been
    // built, so a payload delivered during registration finds them ready. The handler captures
    // this, so the recorder must stay at its address; the mutex member rules out copying and
    // moving it.
    ReceivedPayloads(const std::shared_ptr<webrtc::IStreamManager>& streamManager,
                     const std::shared_ptr<webrtc::IStreamOrigin>& origin,
                     std::shared_ptr<const environment::ITimeProvider> clock = nullptr)
        : subscription_(streamManager->SubscribeToStream(origin)), clock_(std::move(clock)) {
        registration_ = subscription_->RegisterRtpMessageHandler(
            [this](const std::shared_ptr<pipeline::Payload>& payload) {
                // Guards the list against a test thread that reads it while the stage delivers.
                std::lock_guard<std::mutex> lock(mutex_);
                // Stays 0 without a clock. With one it is the tick count of the clock's time
                // point, so compare it with values of that same clock and not with arrival.
                const int64_t clockTime = clock_ ? clock_->GetSteadyClockTimePoint().time_since_epoch().count() : 0;
                // Read before the entry shares the payload.
                const bool handedOver = pipeline::PayloadRewriter::CanRewrite(payload);
                entries_.push_back({payload, std::chrono::steady_clock::now(), clockTime, handedOver});
                return true;
            },
            "test");
    }
    // Disposing in the destructor body matters: the list and the mutex are destroyed after it, and
    // a handler registered beyond that point could touch members that no longer exist.
    ~ReceivedPayloads() { registration_->Dispose(); }

    // Copies under the lock, so the caller can walk the result while more payloads arrive. The
    // copy does not grow; call again to see later ones.
    std::vector<Entry> Entries() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }
    // Media payloads only, control payloads left out.
    std::vector<Entry> Media() const {
        std::vector<Entry> media;
        // The loop runs over a temporary copy that lives until the loop ends. The lock is free
        // again by then, so filtering does not hold up delivery.
        for (const auto& entry : Entries()) {
            if (entry.payload->GetMediaType() != pipeline::MediaType::kControl) {
                media.push_back(entry);
            }
        }
        return media;
    }
    // Filters the whole list again on each call, so the cost grows with the number of payloads
    // recorded.
    size_t MediaCount() const { return Media().size(); }
    // Waits for at least count media payloads, so a surplus satisfies it too: with 30 recorded, a
    // wait for 25 is met at once. Control payloads do not count. A test that needs an exact number
    // has to compare MediaCount itself.
    bool WaitForMedia(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        return tavrin::test::WaitUntil([this, count] { return MediaCount() >= count; }, timeout);
    }

private:
    const std::shared_ptr<webrtc::IStreamSubscription> subscription_;
    const std::shared_ptr<const environment::ITimeProvider> clock_;
    std::unique_ptr<disposable::IDisposable> registration_;
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    // In the order the handler took the lock, control payloads included.
    std::vector<Entry> entries_;
};

// The stage factories as the media object factory wires them, over the stream layer of the
// conversion tests. The time provider may be replaced before the factories are made.
struct StageTestServices : media::test::TranscoderTestServices {
    // The default member initialisers run before this body, so stageClock already holds the base's
    // timeProvider and a null clock leaves it there. A given clock replaces stageClock alone; the
    // base's timeProvider member stays as it was.
    explicit StageTestServices(std::shared_ptr<environment::ITimeProvider> clock = nullptr) {
        if (clock) {
            stageClock = std::move(clock);
        }
    }

    // Reaches the importer, rate regulator, splicer, packager, muxer, exporter and depackager
    // factories. The flagger, demuxer and pre-roll decoder factories are passed no clock, so
    // replacing this one does not change their arguments.
    std::shared_ptr<environment::ITimeProvider> stageClock = timeProvider;
    // Fires only when a test advances it.
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers = std::make_shared<tavrin::test::ManualTimerFactory>();
    // One generator serves the importer, packager, muxer and demuxer factories and the SDP media
    // builders.
    std::shared_ptr<random::AlphaNumericRandomStringGenerator> cnames =
        std::make_shared<random::AlphaNumericRandomStringGenerator>();
    // The cast gives a non-const pointer to the same object and shares its ownership. Nothing is
    // copied, so a change made through it would show to the other users of that object.
    std::shared_ptr<protocol::sdp::SdpBuilderFactory> sdpBuilders =
        std::const_pointer_cast<protocol::sdp::SdpBuilderFactory>(streams.sdpSupport.objects.sdpBuilderFactory);
    std::shared_ptr<protocol::sdp::SdpAdjuster> sdpAdjuster = std::make_shared<protocol::sdp::SdpAdjuster>(
        streams.sdpSupport.objects.utilities, streams.sdpSupport.objects.attributeValueFactory);
    std::shared_ptr<protocol::sdp::SdpStringReaderWriter> sdpStrings =
        std::const_pointer_cast<protocol::sdp::SdpStringReaderWriter>(
            streams.sdpSupport.factory.GetStringReaderWriter());

    // The file reader factory is new on each call but works over the shared buffer factory. This
    // stage takes the thread factory itself, where the rate regulator and the muxer take threads.
    std::shared_ptr<ImporterFactory> MakeImporterFactory() const {
        return std::make_shared<ImporterFactory>(
            cnames, streams.disposableFactory, stageClock, processedStreams, sdpStrings, ssrcGenerator,
            streams.streamManager, payloadFactory, payloadPipelineFactory, renderDeviceFactory,
            std::make_shared<memory::FileBufferReaderWriterFactory>(bufferFactory), controlPackets,
            threading.threadFactory, eventHandlerFactory, observables);
    }
    std::shared_ptr<RateRegulatorFactory> MakeRateRegulatorFactory() const {
        return std::make_shared<RateRegulatorFactory>(
            streams.disposableFactory, processedStreams, parameters, ssrcGenerator, streams.streamManager,
            payloadFactory, payloadPipelineFactory, sdpBuilders, threads, sdpAdjuster, stageClock, observables);
    }
    std::shared_ptr<PrePostRollFlaggerFactory> MakePrePostRollFlaggerFactory() const {
        return std::make_shared<PrePostRollFlaggerFactory>(
            ssrcGenerator, streams.streamManager, bufferFactory, streams.disposableFactory, processedStreams,
            payloadFactory, payloadPipelineFactory, sdpBuilders, sdpAdjuster, observables);
    }
    std::shared_ptr<TimeStampSplicerFactory> MakeTimeStampSplicerFactory() const {
        return std::make_shared<TimeStampSplicerFactory>(
            ssrcGenerator, streams.streamManager, bufferFactory, streams.disposableFactory, processedStreams,
            payloadFactory, controlPackets, payloadPipelineFactory, sdpBuilders, sdpAdjuster, stageClock, observables);
    }

    // Gets the manual timers as well as the stage clock. The two are not linked, as timers is
    // built without a clock: a test that moves one has to move the other itself if the stage
    // should see both advance.
    std::shared_ptr<PackagerFactory> MakePackagerFactory() const {
        return std::make_shared<PackagerFactory>(cnames, bufferFactory, streams.disposableFactory, stageClock,
                                                 processedStreams, codecs, parameters, sdpStrings, ssrcGenerator,
                                                 sdpBuilders, streams.streamManager, payloadFactory,
                                                 payloadPipelineFactory, controlPackets, timers, eventHandlerFactory);
    }
    // Over the sender-report synchronisation of the SDK's object factory.
    std::shared_ptr<MuxerFactory> MakeMuxerFactory() const {
        // The sender-report synchronisation gets the same clock as the muxer, which keeps both on
        // one time base. With different clocks their times could not be compared.
        return std::make_shared<MuxerFactory>(
            processedStreams, codecs, payloadPipelineFactory, parameters, sdpStrings, streams.streamManager,
            ssrcGenerator, cnames, sdpBuilders, bufferFactory, streams.disposableFactory, stageClock, payloadFactory,
            threads, std::make_shared<media::test::SenderReportSynchronizationFactory>(stageClock));
    }
    std::shared_ptr<ExporterFactory> MakeExporterFactory() const {
        return std::make_shared<ExporterFactory>(processedStreams, payloadPipelineFactory, parameters,
                                                 streams.streamManager, bufferFactory, streams.disposableFactory,
                                                 stageClock);
    }
    // Makes a new packet reader on each call, so two demuxer factories do not share one.
    std::shared_ptr<DemuxerFactory> MakeDemuxerFactory() const {
        return std::make_shared<DemuxerFactory>(processedStreams, payloadPipelineFactory, sdpStrings,
                                                streams.streamManager, ssrcGenerator, cnames, bufferFactory,
                                                streams.disposableFactory, payloadFactory, controlPackets,
                                                std::make_shared<mpegts::parsing::PacketReader>(logger));
    }
    std::shared_ptr<generic::IFactory<stream::ProcessedStreamSdpMediaBuilder, meta::TypeList<>>>
    MakeSdpMediaBuilderFactory() const {
        using SdpMediaBuilders =
            generic::TrivialFactory<stream::ProcessedStreamSdpMediaBuilder, stream::ProcessedStreamSdpMediaBuilder,
                                    meta::TypeList<std::shared_ptr<random::AlphaNumericRandomStringGenerator>,
                                                   std::shared_ptr<const protocol::sdp::SdpAttributeValueFactory>,
                                                   std::shared_ptr<const protocol::sdp::SdpDefaultBuilderUtilities>,
                                                   std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory>>,
                                    meta::TypeList<>>;
        const auto& sdp = streams.sdpSupport.objects;
        // The arguments follow the order of the first type list, which names what the factory is
        // built with. The second list is empty, in line with the returned interface: a caller
        // creates a builder without passing anything.
        return std::make_shared<SdpMediaBuilders>(cnames, sdp.attributeValueFactory, sdp.utilities,
                                                  sdp.mediaBuilderFactory);
    }
    std::shared_ptr<DepackagerFactory> MakeDepackagerFactory() const {
        using Parsers =
            generic::TrivialFactory<video::H264BitStreamParser, video::H264BitStreamParser,
                                    meta::TypeList<std::shared_ptr<logging::Logger>, std::shared_ptr<memory::BitReader>,
                                                   std::shared_ptr<video::GolombCodeReader>>,
                                    meta::TypeList<>>;
        // One decoder serves both the bit reader and the Golomb reader, so fixed-width and
        // variable-length fields follow the same rule. H.264 puts a 03 byte after two zero bytes
        // where the data could look like a start code: 00 00 03 01 in the stream stands for 00 00
        // 01. A reader that kept the 03 would misread the fields after it.
        const std::shared_ptr<memory::IBitDecoder> decoder =
            std::make_shared<video::H264EmulationPreventionByteSkippingBitDecoder>();
        return std::make_shared<DepackagerFactory>(
            bufferFactory, streams.disposableFactory, processedStreams, codecs, parameters, ssrcGenerator,
            streams.streamManager, payloadFactory, controlPackets, payloadPipelineFactory,
            std::make_shared<video::H264AnnexBParsingIteratorFactory>(bufferFactory),
            std::make_shared<Parsers>(logger, std::make_shared<memory::BitReader>(logger, decoder),
                                      std::make_shared<video::GolombCodeReader>(logger, decoder)),
            sdpBuilders, MakeSdpMediaBuilderFactory(), stageClock);
    }
    // Takes an SDP media builder factory like the depackager does, a separate one per call over
    // the same SDP objects.
    std::shared_ptr<PreRollDecoderFactory> MakePreRollDecoderFactory() const {
        return std::make_shared<PreRollDecoderFactory>(
            ssrcGenerator, streams.streamManager, bufferFactory, streams.disposableFactory, processedStreams,
            payloadFactory, payloadPipelineFactory, sdpBuilders, sdpAdjuster, codecs, MakeSdpMediaBuilderFactory());
    }

    // A registered input stream of one H.264 video section with the SSRC.
    std::shared_ptr<webrtc::IStreamOrigin> CreateVideoInput(uint32_t ssrc) const {
        // Payload type 96 must be the same in the media line and the rtpmap, as it ties the
        // section to H.264 with its 90 kHz clock, on which a frame at 25 frames/s lasts 3600
        // ticks. For SSRC 1234 the last line reads a=ssrc:1234 cname:stage-test. The SSRC goes in
        // unchecked, so inputs that a test must tell apart need different ones.
        const auto origin = streams.streamManager->CreateStream(streams.Read(
            webrtc::test::StreamTestServices::SessionLines() +
            "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 H264/90000\na=ssrc:" + std::to_string(ssrc) +
            " cname:stage-test\n"));
        return origin;
    }
};

}  // namespace test
}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
