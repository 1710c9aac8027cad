/*
 * Gathers the collaborators needed to turn recorded subscriptions into an archive and declares the
 * operations that wire them together. A caller either asks for a whole archive pipeline by file
 * path, or passes a render device it already has to the audio and video wiring methods. The
 * private helpers cover the writing device, the video stages and the RTP adapter. All state is set
 * in the constructor and held in const members, and the operations are const, so no call changes
 * which collaborators a later call sees. What varies from archive to archive, such as
 * subscriptions, synchronisation service, buffer duration and logger, travels as arguments.
 */
#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Meta/TypeList.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace webrtc {
// The classes named from here down to the archive factory are only declared, because this header
// passes and holds them through shared_ptr, which needs no complete type. Source that calls into
// one of them has to include that class's own header. Logger is different: the inline constructor
// makes loggers with make_shared, so its full definition must stay included above.
class IArchivePipeline;
class IStreamSubscription;
}  // namespace webrtc
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace math {
class IntervalExponentialMovingAverageFactory;
}  // namespace math
namespace memory {
class BufferFactory;
}  // namespace memory
namespace network {
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace pipeline {
class ControlPacketFactory;
class PayloadDurationDetectionStrategyFactory;
class PayloadFactory;
// Used here only as IPayloadPipeline2<SharedPayloadFlow> behind a shared_ptr, so a declaration is
// enough. The parameter list has to agree with the definition, and a default argument may appear
// in only one of the two.
template <typename T>
class IPayloadPipeline2;
template <typename T>
class PayloadPipelineFactory2;

namespace threading {
// This threading namespace lies inside pipeline, so the full name is tavrin::pipeline::threading,
// apart from tavrin::threading. Moving the declaration one level out would introduce an unrelated
// class of the same name, and the members below would no longer find theirs.
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
namespace video {
class KeyFrameRequestThrottlingPayloadFilterFactory;
}  // namespace video
}  // namespace pipeline
namespace random {
class RandomNumberGeneratorFactory;
}  // namespace random
namespace media {
class ClockRateResolverFactory;
class IRenderDevice;
class ISynchronizationService;
class ISynchronizationServiceBuilder;
class InvalidRtpTimeStampDetectorFactory;
class PayloadPipelineRenderDeviceFactory;
class RtpRenderDeviceAdapter;

namespace audio {
class IAudioConverterBuilder;
class IAudioSignalGeneratorFactory;
}  // namespace audio
namespace video {
// From here on a bare video:: inside media means media::video. That is why the key frame
// throttling factory, which lives in the other video namespace, is spelled with pipeline::video::
// wherever the class below uses it.
class VideoCompositionFiltersFactory;
}  // namespace video
// Makes the pipelines that write archived streams to files: the kind of archive follows the file's
// extension, and one synchronisation service spans all recorded subscriptions. The system has no
// container writer, so every pipeline ends, once its device's stages are built and released, with
// TavrinException "Archiving not supported without libwebm". Logs under loggers of its own.
class ArchivePipelineFactory final {
public:
    // Samples per second for one channel: 10 milliseconds are 480 samples per channel, or 960
    // values over the two channels. The 64-bit type leaves room for products with microseconds:
    // one hour is 3600000000 microseconds, and times 48000 that is 172800000000000, far beyond 32
    // bits.
    static constexpr uint64_t kSampleRate = 48000;
    static constexpr uint64_t kAudioChannels = 2;
    // Half a second. The duration type lets code compare it directly with seconds or milliseconds,
    // with the units converted by the compiler; turning it into a coarser unit needs an explicit
    // duration_cast.
    static constexpr std::chrono::microseconds kMinIntervalBeforeNewKeyFrameRequest{500000};

    using Subscriptions = std::vector<std::shared_ptr<webrtc::IStreamSubscription>>;
    using Filters = std::vector<std::shared_ptr<pipeline::IPayloadFilter2<pipeline::SharedPayloadFlow>>>;

    // Copies each pointer, so the factory shares ownership and its collaborators live at least as
    // long as it does. A null pointer is stored like any other and comes back from its getter.
    // timerFactory and mediaTimerFactory are neighbours of the same type, so swapping them at a
    // call site compiles without complaint; check their order when editing a call. The
    // initialisers follow the order in which the members are declared, which is the order in which
    // they run; keep both lists in step when adding one.
    ArchivePipelineFactory(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<media::PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
        const std::shared_ptr<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>&
            keyFrameRequestThrottlingPayloadFilterFactory,
        const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
            producerConsumerThreadFilterBuilderFactory,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<network::ITimerFactory>& mediaTimerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<generic::IFactory<media::audio::IAudioConverterBuilder, meta::TypeList<>>>&
            audioConverterBuilderFactory,
        const std::shared_ptr<media::audio::IAudioSignalGeneratorFactory>& audioSignalGeneratorFactory,
        const std::shared_ptr<random::RandomNumberGeneratorFactory>& randomNumberGeneratorFactory,
        const std::shared_ptr<media::InvalidRtpTimeStampDetectorFactory>& invalidRtpTimeStampDetectorFactory,
        const std::shared_ptr<media::video::VideoCompositionFiltersFactory>& videoCompositionFiltersFactory,
        const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>&
            intervalExponentialMovingAverageFactory,
        const std::shared_ptr<pipeline::PayloadDurationDetectionStrategyFactory>&
            payloadDurationDetectionStrategyFactory,
        const std::shared_ptr<generic::IFactory<media::ISynchronizationServiceBuilder, meta::TypeList<>>>&
            synchronizationServiceBuilderFactory,
        const std::shared_ptr<media::ClockRateResolverFactory>& clockRateResolverFactory)
        : bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadPipelineRenderDeviceFactory_(payloadPipelineRenderDeviceFactory),
          keyFrameRequestThrottlingPayloadFilterFactory_(keyFrameRequestThrottlingPayloadFilterFactory),
          controlPacketFactory_(controlPacketFactory),
          timeProvider_(timeProvider),
          producerConsumerThreadFilterBuilderFactory_(producerConsumerThreadFilterBuilderFactory),
          timerFactory_(timerFactory),
          mediaTimerFactory_(mediaTimerFactory),
          disposableFactory_(disposableFactory),
          eventHandlerFactory_(eventHandlerFactory),
          observableFactory_(observableFactory),
          audioConverterBuilderFactory_(audioConverterBuilderFactory),
          audioSignalGeneratorFactory_(audioSignalGeneratorFactory),
          randomNumberGeneratorFactory_(randomNumberGeneratorFactory),
          invalidRtpTimeStampDetectorFactory_(invalidRtpTimeStampDetectorFactory),
          videoCompositionFiltersFactory_(videoCompositionFiltersFactory),
          intervalExponentialMovingAverageFactory_(intervalExponentialMovingAverageFactory),
          payloadDurationDetectionStrategyFactory_(payloadDurationDetectionStrategyFactory),
          synchronizationServiceBuilderFactory_(synchronizationServiceBuilderFactory),
          clockRateResolverFactory_(clockRateResolverFactory),
          webMLogger_(std::make_shared<logging::Logger>("WebM", boost::none, false)),
          webMPipeLogger_(std::make_shared<logging::Logger>("WebMPipe", boost::none, false)),
          chunkMuxerLogger_(std::make_shared<logging::Logger>("ChkM", boost::none, false)) {}

    // Throws TavrinException "Archiving not supported without libwebm" whatever the extension.
    std::shared_ptr<webrtc::IArchivePipeline> CreateArchivePipeline(
        const std::string& filePath, const Subscriptions& audioSubscriptions,
        const boost::optional<std::shared_ptr<webrtc::IStreamSubscription>>& videoSubscription) const;

    // Wire subscriptions into the device that writes an archive. Each subscription's disposables own what
    // is built for it, together with a reference to the device; disposing of them tears its pipeline down.
    // One receive pipeline per audio subscription decodes its Opus into gap-filled PCM for the device.
    // Nothing is attached unless every subscription's pipeline could be built.
    void CreateAudioArchivePipelines(const std::shared_ptr<IRenderDevice>& archiveRenderDevice,
                                     const Subscriptions& audioSubscriptions,
                                     const std::shared_ptr<ISynchronizationService>& synchronizationService,
                                     const std::chrono::microseconds& bufferDuration,
                                     const std::shared_ptr<logging::Logger>& logger) const;
    // The video subscription's RTP becomes whole, reordered VP8 frames that start at a key frame.
    void CreateVideoArchivePipelines(const std::shared_ptr<IRenderDevice>& archiveRenderDevice,
                                     const std::shared_ptr<webrtc::IStreamSubscription>& videoSubscription,
                                     const std::shared_ptr<ISynchronizationService>& synchronizationService,
                                     const std::chrono::microseconds& bufferDuration,
                                     const std::shared_ptr<logging::Logger>& logger) const;

    // The three loggers are made by the constructor, so these getters never return null. Each
    // factory object makes its own set: two factories have separate Logger objects under the same
    // names.
    const std::shared_ptr<logging::Logger>& GetWebMLogger() const { return webMLogger_; }
    const std::shared_ptr<logging::Logger>& GetWebMPipeLogger() const { return webMPipeLogger_; }
    const std::shared_ptr<logging::Logger>& GetChunkMuxerLogger() const { return chunkMuxerLogger_; }

    // The getters below return references to the members, not new objects. Such a reference is
    // good only while the factory lives; a caller that needs the collaborator for longer should
    // copy the shared_ptr, which then keeps the collaborator alive by itself.
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<media::PayloadPipelineRenderDeviceFactory>& GetPayloadPipelineRenderDeviceFactory() const {
        return payloadPipelineRenderDeviceFactory_;
    }
    const std::shared_ptr<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>&
    GetKeyFrameRequestThrottlingPayloadFilterFactory() const {
        return keyFrameRequestThrottlingPayloadFilterFactory_;
    }
    // Const applies to the stored pointer, not to what it points at: through a const archive
    // factory a caller still gets a collaborator it can modify, and a change made that way is seen
    // by everyone who shares the object.
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
    GetProducerConsumerThreadFilterBuilderFactory() const {
        return producerConsumerThreadFilterBuilderFactory_;
    }
    // This getter and the next have the same return type, so the compiler cannot tell when one is
    // used in place of the other.
    const std::shared_ptr<network::ITimerFactory>& GetTimerFactory() const { return timerFactory_; }
    const std::shared_ptr<network::ITimerFactory>& GetMediaTimerFactory() const { return mediaTimerFactory_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<generic::IFactory<media::audio::IAudioConverterBuilder, meta::TypeList<>>>&
    GetAudioConverterBuilderFactory() const {
        return audioConverterBuilderFactory_;
    }
    const std::shared_ptr<media::audio::IAudioSignalGeneratorFactory>& GetAudioSignalGeneratorFactory() const {
        return audioSignalGeneratorFactory_;
    }
    const std::shared_ptr<random::RandomNumberGeneratorFactory>& GetRandomNumberGeneratorFactory() const {
        return randomNumberGeneratorFactory_;
    }
    const std::shared_ptr<media::InvalidRtpTimeStampDetectorFactory>& GetInvalidRtpTimeStampDetectorFactory() const {
        return invalidRtpTimeStampDetectorFactory_;
    }
    const std::shared_ptr<media::video::VideoCompositionFiltersFactory>& GetVideoCompositionFiltersFactory() const {
        return videoCompositionFiltersFactory_;
    }
    const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>&
    GetIntervalExponentialMovingAverageFactory() const {
        return intervalExponentialMovingAverageFactory_;
    }
    const std::shared_ptr<pipeline::PayloadDurationDetectionStrategyFactory>&
    GetPayloadDurationDetectionStrategyFactory() const {
        return payloadDurationDetectionStrategyFactory_;
    }
    // Returns the factory of builders, not a synchronisation service. The service itself is an
    // argument of the wiring methods, so the caller decides which subscriptions share one.
    const std::shared_ptr<generic::IFactory<media::ISynchronizationServiceBuilder, meta::TypeList<>>>&
    GetSynchronizationServiceBuilderFactory() const {
        return synchronizationServiceBuilderFactory_;
    }
    const std::shared_ptr<media::ClockRateResolverFactory>& GetClockRateResolverFactory() const {
        return clockRateResolverFactory_;
    }

private:
    // Builds the stages of the device that multiplexes and writes the archive, then fails: there is
    // no container writer. *archivePipeline is left as it was.
    std::shared_ptr<IRenderDevice> CreateFileArchivingRenderDevice(
        const std::string& filePath, const Subscriptions& audioSubscriptions,
        const boost::optional<std::shared_ptr<webrtc::IStreamSubscription>>& videoSubscription,
        std::shared_ptr<webrtc::IArchivePipeline>* archivePipeline, const std::chrono::microseconds& bufferDuration,
        const std::chrono::microseconds& maxIntervalBetweenKeyFrames,
        const std::shared_ptr<logging::Logger>& logger) const;
    // Returns the stages as a list of filters rather than a finished pipeline, so assembling them
    // is left to the caller. The list is returned by value and belongs to the caller, while the
    // filters in it are shared. The protocols to accept come in as a set, so their order carries
    // no meaning and duplicates collapse.
    Filters CreateVideoArchivePipelineForOneSsrc(const std::shared_ptr<webrtc::IStreamSubscription>& videoSubscription,
                                                 const std::shared_ptr<ISynchronizationService>& synchronizationService,
                                                 const std::unordered_set<pipeline::MediaProtocol>& acceptedProtocols,
                                                 const std::shared_ptr<logging::Logger>& logger) const;
    // Takes a payload pipeline that already exists, so the stages must be assembled into one
    // before the adapter is made. No render device or synchronisation service is passed: whatever
    // the adapter needs from those has to be in the pipeline by then.
    std::shared_ptr<RtpRenderDeviceAdapter> CreateVideoRtpRenderDeviceAdapter(
        const std::shared_ptr<webrtc::IStreamSubscription>& videoSubscription,
        const std::shared_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>>& payloadPipeline,
        const std::shared_ptr<logging::Logger>& logger) const;

    // The members from here on are const pointers set once, so const methods on several threads
    // can read them without a lock; whether the objects behind them may be shared between threads
    // is up to each of those classes. Const members also rule out assigning one factory to
    // another. A copy can still be constructed, and it shares the collaborators and loggers with
    // its source.
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    // Unlike the buffer factory above, this points to a non-const object, so the const methods of
    // this class may call its modifying methods as well. Adding const to the pointee would change
    // the getter's type and the constructor's parameter along with it.
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<media::PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>
        keyFrameRequestThrottlingPayloadFilterFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        producerConsumerThreadFilterBuilderFactory_;
    // Kept apart from mediaTimerFactory_ although the type is the same. Nothing here requires two
    // distinct objects, so the creator may pass one factory for both, and code in this class has
    // to choose by member name.
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<network::ITimerFactory> mediaTimerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    // The factory type is an instance of the generic IFactory, so the two template arguments are
    // part of its identity: the parameter, this member and the getter must name exactly the same
    // ones, or the pointers do not convert.
    const std::shared_ptr<generic::IFactory<media::audio::IAudioConverterBuilder, meta::TypeList<>>>
        audioConverterBuilderFactory_;
    const std::shared_ptr<media::audio::IAudioSignalGeneratorFactory> audioSignalGeneratorFactory_;
    const std::shared_ptr<random::RandomNumberGeneratorFactory> randomNumberGeneratorFactory_;
    const std::shared_ptr<media::InvalidRtpTimeStampDetectorFactory> invalidRtpTimeStampDetectorFactory_;
    const std::shared_ptr<media::video::VideoCompositionFiltersFactory> videoCompositionFiltersFactory_;
    const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory> intervalExponentialMovingAverageFactory_;
    const std::shared_ptr<pipeline::PayloadDurationDetectionStrategyFactory> payloadDurationDetectionStrategyFactory_;
    // Audio and video are wired by separate methods, each of which takes the service as an
    // argument. To have both kinds of stream in one archive follow one service, build it once and
    // pass the same pointer to both; a service built for each call would know only the streams of
    // that call.
    const std::shared_ptr<generic::IFactory<media::ISynchronizationServiceBuilder, meta::TypeList<>>>
        synchronizationServiceBuilderFactory_;
    const std::shared_ptr<media::ClockRateResolverFactory> clockRateResolverFactory_;
    // Declared after the collaborators, so the three loggers are created last and released first
    // when the factory goes away. A pipeline that copied one of these pointers keeps that logger
    // alive beyond the factory.
    const std::shared_ptr<logging::Logger> webMLogger_;
    const std::shared_ptr<logging::Logger> webMPipeLogger_;
    const std::shared_ptr<logging::Logger> chunkMuxerLogger_;
};

}  // namespace media
}  // namespace tavrin
