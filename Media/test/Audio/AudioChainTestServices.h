/*
 * Assembles the collaborators of a real AudioPipelineFiltersFactory, so that tests can build audio
 * filter chains while holding the clock and the timers themselves. Sample conversion is replaced:
 * the builder gathers the settings it is told in one text, and the single filter it yields prints
 * that text while handing payloads through untouched. A test gets a factory from the services,
 * builds a chain with it and passes the chain to Keep. StopThreads, which the destructor also
 * runs, then stops the thread filters in the kept chains.
 */
#pragma once

#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "WebrtcTest/StreamTestServices.h"

#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Media/Audio/AudioPipelineFiltersFactory.h"
#include "Media/Audio/IAudioConverterBuilder.h"
#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"
#include "Media/InvalidRtpTimeStampDetectorFactory.h"
#include "Media/PayloadPipelineParameters.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Protocol/Sdp/Sdp.h"

#include <boost/optional.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace test {

// Passes payloads on; prints what its builder was told.
class RecordingConversionFilter final : public pipeline::ISharedPayloadFilter {
public:
    explicit RecordingConversionFilter(std::string settings) : settings_(std::move(settings)) {}
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override {
        // Calls the sink directly, with the same shared payload, so the stage adds no copy and no
        // thread change.
        sink(payload);
    }
    void Print(std::ostream* stream) const override { *stream << "Convert[" << settings_ << "]"; }

private:
    const std::string settings_;
};

// A converter that converts nothing: one filter naming the settings it was given.
class RecordingConverterBuilder final : public IAudioConverterBuilder {
public:
    std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>> BuildConversionFilters() const override {
        // The filter gets a copy of the text gathered so far; settings given to the builder later
        // do not show up in it.
        return {std::make_shared<RecordingConversionFilter>(settings_.str())};
    }
    IAudioConverterBuilder& WithOutputMediaProtocol(const pipeline::MediaProtocol& protocol) override {
        // The With methods append instead of replacing, so the printed text also shows their order
        // and any repeats: a rate of 48000 and then another of 16000 print as
        // "rate=48000;rate=16000;".
        settings_ << "protocol=" << protocol << ";";
        return *this;
    }
    IAudioConverterBuilder& WithOutputAudioChannels(const pipeline::audio::AudioChannels& channels) override {
        settings_ << "channels=" << channels << ";";
        return *this;
    }
    IAudioConverterBuilder& WithOutputAudioSampleRate(const SampleRate& sampleRate) override {
        settings_ << "rate=" << sampleRate.value() << ";";
        return *this;
    }
    IAudioConverterBuilder& WithAcceptableOutputAudioSampleRates(const std::vector<SampleRate>& rates) override {
        settings_ << "acceptable=";
        // Each rate is followed by a comma, the last one too: 8000 and 16000 give
        // "acceptable=8000,16000,;" and an empty list gives "acceptable=;".
        for (const auto& rate : rates) {
            settings_ << rate.value() << ",";
        }
        settings_ << ";";
        return *this;
    }

private:
    std::ostringstream settings_;
};

class RecordingConverterBuilderFactory final : public AudioPipelineFiltersFactory::ConverterBuilderFactory {
public:
    // A fresh builder for each call keeps the settings of one conversion out of the text of the
    // next.
    std::shared_ptr<IAudioConverterBuilder> Create() const override {
        return std::make_shared<RecordingConverterBuilder>();
    }
};

// What an audio codec stage is made from, with a manual clock and manual timers.
struct AudioChainTestServices {
    // The body runs after the member initialisers below, so streams and observableFactory are
    // ready for use here.
    AudioChainTestServices() {
        // The feedback line has to come last: in SDP an attribute belongs to the media section it
        // follows, here the audio section.
        const auto sdp = streams.Read(webrtc::test::StreamTestServices::SessionLines() +
                                      webrtc::test::StreamTestServices::AudioSection(1234) + "a=rtcp-fb:111 nack\n");
        parameters = std::make_shared<PayloadPipelineParameters>(
            sdp->GetSdpMedias().at(0),
            observableFactory->CreateBehaviorSubject<std::chrono::milliseconds, std::exception>(), observableFactory);
    }

    // Stops the threads while the clock, the factories and the other members are still alive;
    // members are destroyed after this body has run.
    ~AudioChainTestServices() { StopThreads(); }

    // Each call makes a new factory over the same shared services, so factories from one object
    // see the same clock, timers and parameters. Passing false for withParameters hands the
    // factory a null pointer in their place.
    std::shared_ptr<AudioPipelineFiltersFactory> Factory(
        bool useDispatcher, const boost::optional<std::chrono::microseconds>& queueOverride = boost::none,
        const boost::optional<uint64_t>& fecPercentage = boost::none, uint64_t sampleRate = 48000,
        const boost::optional<system::BitsPerSecond>& bitRate = boost::none, bool withParameters = true) const {
        return std::make_shared<AudioPipelineFiltersFactory>(
            bufferFactory, payloadFactory, threads, converters, silence,
            std::make_shared<InvalidRtpTimeStampDetectorFactory>(), timers, clock, streams.eventHandlerFactory,
            controlPackets, observableFactory, logger, useDispatcher, queueOverride, fecPercentage,
            pipeline::audio::Audio::Hertz(sampleRate), bitRate, withParameters ? parameters : nullptr);
    }

    // Remembers the chain so that its threads stop with the services.
    IPipelineFiltersFactory::Filters Keep(const IPipelineFiltersFactory::Filters& filters) {
        // Stores a copy of the filter list and returns it, so a call can wrap the expression that
        // builds the chain. Keep may be called from several threads.
        std::lock_guard<std::mutex> lock(mutex);
        built.push_back(filters);
        return filters;
    }

    // May be called more than once: the list is emptied at the end, so a second call or the
    // destructor finds nothing left to stop. The mutex is held during the Stop calls, so a
    // concurrent Keep waits until the list is empty again.
    void StopThreads() {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& filters : built) {
            for (const auto& filter : filters) {
                // For filters of other kinds the cast gives null, and they are skipped.
                if (const auto thread =
                        std::dynamic_pointer_cast<pipeline::threading::ProducerConsumerThreadFilter>(filter)) {
                    thread->Stop();
                }
            }
        }
        built.clear();
    }

    // The order of the members matters, because they are initialised from top to bottom and later
    // ones use earlier ones: controlPackets needs the buffer factory, payload factory and clock,
    // and threads needs threading.
    webrtc::test::StreamTestServices streams;
    tavrin::test::ThreadingTestServices threading;
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    // Shared by controlPackets and the audio factory, so moving this one clock moves time for
    // both.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>(0);
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<const pipeline::ControlPacketFactory> controlPackets =
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory, payloadFactory, clock);
    std::shared_ptr<observable::ObservableFactory> observableFactory = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(streams.disposableFactory), streams.disposableFactory);
    std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory> threads =
        std::make_shared<pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>(
            std::make_shared<const pipeline::PayloadWithSinkFactory>(), threading.producerConsumerThreadFactory);
    std::shared_ptr<const AudioPipelineFiltersFactory::ConverterBuilderFactory> converters =
        std::make_shared<RecordingConverterBuilderFactory>();
    std::shared_ptr<SilenceAudioSignalGeneratorFactory> silence =
        std::make_shared<SilenceAudioSignalGeneratorFactory>(bufferFactory);
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("AudioChain", boost::none, false);
    // Null until the constructor body fills it from the parsed SDP.
    std::shared_ptr<PayloadPipelineParameters> parameters;

    // Guards built, which Keep and StopThreads both change.
    std::mutex mutex;
    std::vector<IPipelineFiltersFactory::Filters> built;
};

}  // namespace test
}  // namespace audio
}  // namespace media
}  // namespace tavrin
