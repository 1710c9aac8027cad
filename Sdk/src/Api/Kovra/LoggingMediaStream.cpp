#include "Api/Kovra/LoggingMediaStream.h"

#include "Api/Kovra/DecorateWithLogger.h"
#include "Api/Kovra/LoggingMediaStreamTrack.h"
#include "Api/Kovra/LoggingRenderer.h"
#include "Api/Kovra/StreamEndedReasonHelper.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/StreamableCollection.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Sdk/Kovra/RendererOptions.h"

#include <boost/log/attributes/named_scope.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using TrackList = std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>;

LoggingMediaStream::LoggingMediaStream(const std::shared_ptr<tavrin::kovra::MediaStream>& inner,
                                       const std::shared_ptr<logging::Logger>& logger)
    : inner_(inner), logger_(logger) {}

void LoggingMediaStream::Stop(const std::string& reason) {
    BOOST_LOG_NAMED_SCOPE("MediaStream::Stop");
    TAVRIN_LOG(logger_, Info) << "+ reason=[" << reason << "]";
    inner_->Stop(reason);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingMediaStream::SetStreamEndedCallback(const StreamEndedCallback& callback) {
    BOOST_LOG_NAMED_SCOPE("MediaStream::SetStreamEndedCallback");
    StreamEndedCallback wrapper;
    if (callback) {
        // Holds the logger and the application's callback only: the stream may end after this decorator is gone.
        wrapper = [logger = logger_, callback](const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStream,
                                               tavrin::kovra::StreamEndedReason reason,
                                               const std::string& reasonDescription) {
            BOOST_LOG_NAMED_SCOPE("MediaStream::SetStreamEndedCallback.StreamEndedCallback");
            const auto decorated = DecorateWithLogger<LoggingMediaStream>(mediaStream, logger);
            TAVRIN_LOG(logger, Info) << "+ mediaStream=[" << decorated << "], reason=["
                                     << StreamEndedReasonHelper::FromStreamEndedReasonToString(reason)
                                     << "], reasonDescription=[" << reasonDescription << "]";
            callback(decorated, reason, reasonDescription);
            TAVRIN_LOG(logger, Info) << "=";
        };
    }
    TAVRIN_LOG(logger_, Info) << "+ callback=[" << static_cast<bool>(callback) << "]";
    inner_->SetStreamEndedCallback(wrapper);
    TAVRIN_LOG(logger_, Info) << "=";
}

std::shared_ptr<tavrin::kovra::Renderer> LoggingMediaStream::CreateRenderer() const {
    BOOST_LOG_NAMED_SCOPE("MediaStream::CreateRenderer");
    TAVRIN_LOG(logger_, Info) << "+";
    const auto renderer = DecorateWithLogger<LoggingRenderer>(inner_->CreateRenderer(), logger_);
    TAVRIN_LOG(logger_, Info) << "= > [" << renderer << "]";
    return renderer;
}

std::shared_ptr<tavrin::kovra::Renderer> LoggingMediaStream::CreateRenderer(
    const tavrin::kovra::RendererOptions& options) const {
    BOOST_LOG_NAMED_SCOPE("MediaStream::CreateRenderer");
    TAVRIN_LOG(logger_, Info) << "+ options=[" << options << "]";
    const auto renderer = DecorateWithLogger<LoggingRenderer>(inner_->CreateRenderer(options), logger_);
    TAVRIN_LOG(logger_, Info) << "= > [" << renderer << "]";
    return renderer;
}

TrackList LoggingMediaStream::GetAudioTracks() const {
    BOOST_LOG_NAMED_SCOPE("MediaStream::GetAudioTracks");
    TAVRIN_LOG(logger_, Info) << "+";
    TrackList tracks = DecorateTracks(inner_->GetAudioTracks());
    TAVRIN_LOG(logger_, Info) << "= > [" << logging::MakeStreamableCollection(tracks) << "]";
    return tracks;
}

TrackList LoggingMediaStream::GetVideoTracks() const {
    BOOST_LOG_NAMED_SCOPE("MediaStream::GetVideoTracks");
    TAVRIN_LOG(logger_, Info) << "+";
    TrackList tracks = DecorateTracks(inner_->GetVideoTracks());
    TAVRIN_LOG(logger_, Info) << "= > [" << logging::MakeStreamableCollection(tracks) << "]";
    return tracks;
}

TrackList LoggingMediaStream::GetTracks() const {
    BOOST_LOG_NAMED_SCOPE("MediaStream::GetTracks");
    TAVRIN_LOG(logger_, Info) << "+";
    TrackList tracks = DecorateTracks(inner_->GetTracks());
    TAVRIN_LOG(logger_, Info) << "= > [" << logging::MakeStreamableCollection(tracks) << "]";
    return tracks;
}

tavrin::kovra::StreamEndedState LoggingMediaStream::HasEnded() const {
    BOOST_LOG_NAMED_SCOPE("MediaStream::HasEnded");
    TAVRIN_LOG(logger_, Info) << "+";
    const tavrin::kovra::StreamEndedState state = inner_->HasEnded();
    TAVRIN_LOG(logger_, Info) << "= > [" << state << "]";
    return state;
}

std::shared_ptr<tavrin::common::Observable<tavrin::kovra::MediaStreamEndedInfo>>
LoggingMediaStream::GetObservableEndedInfo() const {
    BOOST_LOG_NAMED_SCOPE("MediaStream::GetObservableEndedInfo");
    TAVRIN_LOG(logger_, Info) << "+";
    auto endedInfo = inner_->GetObservableEndedInfo();
    TAVRIN_LOG(logger_, Info) << "= > [" << static_cast<bool>(endedInfo) << "]";
    return endedInfo;
}

void LoggingMediaStream::Print(std::ostream* stream) const {
    *stream << inner_;
}

TrackList LoggingMediaStream::DecorateTracks(const TrackList& tracks) const {
    TrackList decorated;
    decorated.reserve(tracks.size());
    for (const auto& track : tracks) {
        decorated.push_back(DecorateWithLogger<LoggingMediaStreamTrack>(track, logger_));
    }
    return decorated;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin

namespace std {

std::ostream& operator<<(std::ostream& stream, const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStream) {
    const auto innermost = tavrin::sdk::api::TransparentDecoratorHelper::Unwrap(mediaStream);
    // Once every transparent layer is gone, the SDK's own stream is the one that prints itself.
    if (const auto* printable = dynamic_cast<const tavrin::system::IPrintable*>(innermost.get())) {
        printable->Print(&stream);
        return stream;
    }
    return stream << "MediaStream[Pointer=" << static_cast<const void*>(mediaStream.get()) << "]";
}

}  // namespace std
