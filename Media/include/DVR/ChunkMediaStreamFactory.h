#pragma once

#include "Media/Stream/Exporting/DemuxerFactory.h"
#include "Media/Stream/Exporting/DepackagerFactory.h"
#include "Media/Stream/Exporting/ImporterFactory.h"
#include "Media/Stream/Exporting/PrePostRollFlaggerFactory.h"
#include "Media/Stream/Exporting/PreRollDecoderFactory.h"
#include "Media/Stream/Exporting/RateRegulatorFactory.h"
#include "Media/Stream/Exporting/TimeStampSplicerFactory.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace webrtc {
class MediaStreamFactory;
}  // namespace webrtc
namespace media {
namespace dvr {
// Turns recorded chunks into an in-process media stream through the importer, demuxer, depackager,
// pre/post-roll flagger, pre-roll decoder, time-stamp splicer and rate regulator stages. Hands out
// references to itself, so it is owned by a shared reference from creation.
class ChunkMediaStreamFactory final : public std::enable_shared_from_this<ChunkMediaStreamFactory> {
public:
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
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }

private:
    const std::shared_ptr<media::stream::exporting::ImporterFactory::Interface> importerFactory_;
    const std::shared_ptr<media::stream::exporting::DemuxerFactory::Interface> demuxerFactory_;
    const std::shared_ptr<media::stream::exporting::DepackagerFactory::Interface> depackagerFactory_;
    const std::shared_ptr<media::stream::exporting::PrePostRollFlaggerFactory::Interface> prePostRollFlaggerFactory_;
    const std::shared_ptr<media::stream::exporting::PreRollDecoderFactory::Interface> preRollDecoderFactory_;
    const std::shared_ptr<media::stream::exporting::TimeStampSplicerFactory::Interface> timeStampSplicerFactory_;
    const std::shared_ptr<media::stream::exporting::RateRegulatorFactory::Interface> rateRegulatorFactory_;
    const std::shared_ptr<webrtc::MediaStreamFactory> mediaStreamFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
