#include "Api/Kovra/LoggingUserMediaStream.h"

#include "Api/Kovra/DecorateWithLogger.h"
#include "Api/Kovra/LoggingMediaStream.h"
#include "Api/Kovra/LoggingMediaStreamTrack.h"

#include "Common/Logging/LogStatement.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"
#include "Sdk/Kovra/UserMediaOptions.h"

#include <boost/log/attributes/named_scope.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

LoggingUserMediaStream::LoggingUserMediaStream(const std::shared_ptr<tavrin::kovra::UserMediaStream>& inner,
                                               const std::shared_ptr<logging::Logger>& logger)
    : inner_(inner), logger_(logger) {}

tavrin::common::RequestStatus LoggingUserMediaStream::ApplyOptions(const tavrin::kovra::UserMediaOptions& options) {
    BOOST_LOG_NAMED_SCOPE("UserMediaStream::ApplyOptions");
    TAVRIN_LOG(logger_, Info) << "+ userMediaOptions=[" << options << "]";
    const tavrin::common::RequestStatus status = inner_->ApplyOptions(options);
    TAVRIN_LOG(logger_, Info) << "= > [" << sdk::api::common::RequestStatusHelper::ToString(status) << "]";
    return status;
}

std::shared_ptr<tavrin::kovra::MediaStream> LoggingUserMediaStream::GetMediaStream() const {
    BOOST_LOG_NAMED_SCOPE("UserMediaStream::GetMediaStream");
    TAVRIN_LOG(logger_, Info) << "+";
    const auto mediaStream = DecorateWithLogger<LoggingMediaStream>(inner_->GetMediaStream(), logger_);
    TAVRIN_LOG(logger_, Info) << "= > [" << mediaStream << "]";
    return mediaStream;
}

void LoggingUserMediaStream::SetLastVideoFrameCapturedReceivedCallback(
    const LastVideoFrameCapturedReceivedCallback& callback) {
    BOOST_LOG_NAMED_SCOPE("UserMediaStream::SetLastVideoFrameCapturedReceivedCallback");
    LastVideoFrameCapturedReceivedCallback wrapper;
    if (callback) {
        // Holds the logger and the application's callback only: frames may arrive after this decorator is gone.
        wrapper = [logger = logger_, callback](const std::shared_ptr<tavrin::kovra::UserMediaStream>& userMediaStream,
                                               void* nativeVideoFrame) {
            BOOST_LOG_NAMED_SCOPE(
                "UserMediaStream::SetLastVideoFrameCapturedReceivedCallback.LastVideoFrameCapturedReceivedCallback");
            std::shared_ptr<tavrin::kovra::UserMediaStream> decorated =
                DecorateWithLogger<LoggingUserMediaStream>(userMediaStream, logger);
            TAVRIN_LOG(logger, Info) << "+ userMediaStream=[" << decorated << "], nativeVideoFrame=["
                                     << nativeVideoFrame << "]";
            callback(decorated, nativeVideoFrame);
            TAVRIN_LOG(logger, Info) << "=";
        };
    }
    TAVRIN_LOG(logger_, Info) << "+ callback=[" << static_cast<bool>(callback) << "]";
    inner_->SetLastVideoFrameCapturedReceivedCallback(wrapper);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingUserMediaStream::SetFrameReadyCallback(
    const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& trackToReceiveFramesFrom,
    const FrameReadyForProcessingCallback& callback) {
    BOOST_LOG_NAMED_SCOPE("UserMediaStream::SetFrameReadyCallback");
    TAVRIN_LOG(logger_, Info) << "+ trackToReceiveFramesFrom=[" << trackToReceiveFramesFrom << "], callback=["
                              << static_cast<bool>(callback) << "]";
    inner_->SetFrameReadyCallback(trackToReceiveFramesFrom, callback);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingUserMediaStream::RequestLastVideoFrameCaptured() {
    BOOST_LOG_NAMED_SCOPE("UserMediaStream::RequestLastVideoFrameCaptured");
    TAVRIN_LOG(logger_, Info) << "+";
    inner_->RequestLastVideoFrameCaptured();
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingUserMediaStream::Print(std::ostream* stream) const {
    *stream << inner_;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin

namespace std {

std::ostream& operator<<(std::ostream& stream, const std::shared_ptr<tavrin::kovra::UserMediaStream>& userMediaStream) {
    if (const auto* decorator =
            dynamic_cast<const tavrin::sdk::api::kovra::LoggingUserMediaStream*>(userMediaStream.get())) {
        return stream << decorator->GetInner();
    }
    stream << "UserMediaStream[Pointer=" << static_cast<const void*>(userMediaStream.get());
    if (userMediaStream) {
        stream << ", MediaStream=" << userMediaStream->GetMediaStream();
    }
    return stream << "]";
}

}  // namespace std
