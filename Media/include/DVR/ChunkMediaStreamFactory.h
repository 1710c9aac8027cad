/*
 * Holds the seven stage factories and three shared helpers that CreateMediaStream needs to join
 * recorded chunks into a ChunkMediaStream. Chunks and control payloads enter as observables,
 * progress leaves through subjects the caller supplies, and choices for a single stream travel in
 * the options. All members are const and set once by the constructor, so calls share the factories
 * but no changing state of this class. The returned object carries the disposables of its chain,
 * so the caller ends playback resources by letting go of the result, not of this factory.
 */
#pragma once

#include "Common/Observable/IObservable.h"
#include "Media/DVR/ChunkMediaStream.h"
#include "Media/DVR/ChunkWithInfo.h"
#include "Media/MediaStatus.h"
#include "Media/Stream/Exporting/DemuxerFactory.h"
#include "Media/Stream/Exporting/DepackagerFactory.h"
#include "Media/Stream/Exporting/ImporterFactory.h"
#include "Media/Stream/Exporting/PrePostRollFlaggerFactory.h"
#include "Media/Stream/Exporting/PreRollDecoderFactory.h"
#include "Media/Stream/Exporting/RateRegulatorFactory.h"
#include "Media/Stream/Exporting/TimeStampSplicerFactory.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace tavrin {
namespace disposable {
// Declaring the class is enough here: a shared pointer stores its deleter when it is first made,
// so the inline constructor below can copy such pointers without the full type. Calling a method
// on the object needs the real header.
class DisposableFactory;
}  // namespace disposable
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace webrtc {
class MediaStreamFactory;
}  // namespace webrtc
namespace pipeline {
namespace control {
// Named here only as the value type of ControlObservable; code that reads a control payload has to
// include its full definition.
class ControlPayloadInfo;
}  // namespace control
class Payload;
}  // namespace pipeline
namespace media {
// The fixed underlying type makes this enum complete without its enumerators, which lets the
// options hold one by value. The type must match the one in the full definition, or a unit that
// sees both does not compile.
enum class HardwareAcceleratedDecodingMode : int32_t;

namespace dvr {
// Turns recorded chunks into an in-process media stream through the importer, demuxer, depackager,
// pre/post-roll flagger, pre-roll decoder, time-stamp splicer and rate regulator stages. Hands out
// references to itself, so it is owned by a shared reference from creation.
class ChunkMediaStreamFactory final : public std::enable_shared_from_this<ChunkMediaStreamFactory> {
public:
    // A default-constructed value lists no media types, so the caller has to fill them in. Their
    // order carries meaning: with audio first and video second, the demuxer's first output is
    // taken as audio and its second as video, and swapping the entries would mislabel both
    // streams.
    struct ChunkMediaStreamOptions {
        // The elementary streams of the chunks, in the order the demuxer puts them out.
        std::vector<pipeline::MediaType> mediaTypes;
        // Stays off unless the caller sets it.
        bool supportPlaybackWhileBackgrounded = false;
        // The empty braces set the enum to the value 0 instead of leaving it indeterminate; its
        // enumerators are not visible here, so none can be named.
        HardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode{};
    };
    using ChunkObservable = observable::IObservable<ChunkWithInfo, MediaStatus>;
    using DurationSubject = observable::ISubject<std::chrono::microseconds, std::exception>;
    using QueueSizeSubject = observable::ISubject<unsigned long, std::exception>;
    using PayloadSubject = observable::ISubject<std::shared_ptr<pipeline::Payload>, std::exception>;
    using IsIdleSubject = observable::ISubject<bool, std::exception>;
    using ControlObservable = observable::IObservable<pipeline::control::ControlPayloadInfo, std::exception>;

    // Only copies the pointers and starts nothing. Create the object with std::make_shared or hand
    // it to a shared pointer at once: shared_from_this works only after a shared pointer owns the
    // object, so it cannot be used in this constructor either. Seven parameters are stage
    // factories, each of its own type, so passing them in the wrong order is caught when
    // compiling.
    ChunkMediaStreamFactory(
        const std::shared_ptr<media::stream::exporting::ImporterFactory::Interface>& importerFactory,
        const std::shared_ptr<media::stream::exporting::DemuxerFactory::Interface>& demuxerFactory,
        const std::shared_ptr<media::stream::exporting::DepackagerFactory::Interface>& depackagerFactory,
        const std::shared_ptr<media::stream::exporting::PrePostRollFlaggerFactory::Interface>&
            prePostRollFlaggerFactory,
        const std::shared_ptr<media::stream::exporting::PreRollDecoderFactory::Interface>& preRollDecoderFactory,
        const std::shared_ptr<media::stream::exporting::TimeStampSplicerFactory::Interface>& timeStampSplicerFactory,
        const std::shared_ptr<media::stream::exporting::RateRegulatorFactory::Interface>& rateRegulatorFactory,
        const std::shared_ptr<webrtc::MediaStreamFactory>& mediaStreamFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<observable::ObservableFactory>& observableFactory)
        : importerFactory_(importerFactory),
          demuxerFactory_(demuxerFactory),
          depackagerFactory_(depackagerFactory),
          prePostRollFlaggerFactory_(prePostRollFlaggerFactory),
          preRollDecoderFactory_(preRollDecoderFactory),
          timeStampSplicerFactory_(timeStampSplicerFactory),
          rateRegulatorFactory_(rateRegulatorFactory),
          mediaStreamFactory_(mediaStreamFactory),
          disposableFactory_(disposableFactory),
          observableFactory_(observableFactory) {}

    // A fresh stage chain fed with the chunks and steered by the control payloads (Play, Pause, Stop);
    // the smallest queued media time over the streams, the importer's queue size, its last packets of
    // segments and its idle flag go to the subjects. Empty when a media type is neither audio nor video.
    // A chunk, and so its file, is held until the importer is done with its file.
    std::shared_ptr<ChunkMediaStream> CreateMediaStream(const ChunkMediaStreamOptions& options,
                                                        const std::shared_ptr<ChunkObservable>& chunks,
                                                        const std::shared_ptr<DurationSubject>& queuedMediaTime,
                                                        const std::shared_ptr<QueueSizeSubject>& importerQueueSize,
                                                        const std::shared_ptr<PayloadSubject>& lastPacketsInSegment,
                                                        const std::shared_ptr<IsIdleSubject>& importerIdle,
                                                        const std::shared_ptr<ControlObservable>& controls,
                                                        const std::shared_ptr<logging::Logger>& logger) const;

    // Like the getters below, this returns a reference to the member, valid while the factory
    // lives; a copy of the pointer adds an owner. As the members are const, a variant with one
    // different stage has to be a new factory, constructed from the values of these getters.
    const std::shared_ptr<media::stream::exporting::ImporterFactory::Interface>& GetImporterFactory() const {
        return importerFactory_;
    }
    const std::shared_ptr<media::stream::exporting::DemuxerFactory::Interface>& GetDemuxerFactory() const {
        return demuxerFactory_;
    }
    const std::shared_ptr<media::stream::exporting::DepackagerFactory::Interface>& GetDepackagerFactory() const {
        return depackagerFactory_;
    }
    const std::shared_ptr<media::stream::exporting::PrePostRollFlaggerFactory::Interface>&
    GetPrePostRollFlaggerFactory() const {
        return prePostRollFlaggerFactory_;
    }
    const std::shared_ptr<media::stream::exporting::PreRollDecoderFactory::Interface>& GetPreRollDecoderFactory()
        const {
        return preRollDecoderFactory_;
    }
    const std::shared_ptr<media::stream::exporting::TimeStampSplicerFactory::Interface>& GetTimeStampSplicerFactory()
        const {
        return timeStampSplicerFactory_;
    }
    const std::shared_ptr<media::stream::exporting::RateRegulatorFactory::Interface>& GetRateRegulatorFactory() const {
        return rateRegulatorFactory_;
    }
    const std::shared_ptr<webrtc::MediaStreamFactory>& GetMediaStreamFactory() const { return mediaStreamFactory_; }
    // The pointer is to const, so callers can use only the const methods of the disposable
    // factory.
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }

private:
    // The stage factories stand in the order in which media passes the stages, and the
    // constructor's parameters follow the same order. Members are initialized in the order
    // declared here, not in that of the initializer list, so put a new stage at the same place in
    // all three.
    const std::shared_ptr<media::stream::exporting::ImporterFactory::Interface> importerFactory_;
    const std::shared_ptr<media::stream::exporting::DemuxerFactory::Interface> demuxerFactory_;
    const std::shared_ptr<media::stream::exporting::DepackagerFactory::Interface> depackagerFactory_;
    const std::shared_ptr<media::stream::exporting::PrePostRollFlaggerFactory::Interface> prePostRollFlaggerFactory_;
    const std::shared_ptr<media::stream::exporting::PreRollDecoderFactory::Interface> preRollDecoderFactory_;
    const std::shared_ptr<media::stream::exporting::TimeStampSplicerFactory::Interface> timeStampSplicerFactory_;
    const std::shared_ptr<media::stream::exporting::RateRegulatorFactory::Interface> rateRegulatorFactory_;
    // From here on the members are no stages but helpers the chains have in common.
    const std::shared_ptr<webrtc::MediaStreamFactory> mediaStreamFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    // Not const like the disposable factory above, so its non-const methods can be called from the
    // const CreateMediaStream too: constness of this class covers the pointer, not the object it
    // points to.
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
