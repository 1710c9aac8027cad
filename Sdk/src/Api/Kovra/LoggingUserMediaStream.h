#pragma once

#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"
#include "Sdk/Api/ITransparentDecorator.h"
#include "Sdk/Kovra/UserMediaStream.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Writes a record before and after every call of the user-media stream it wraps, and hands out its media
// stream wrapped in a logging decorator with the same logger. The captured-frame callback is wrapped so that
// each invocation is logged and hands the application a new decorator; frame-ready callbacks pass unwrapped.
class LoggingUserMediaStream : public tavrin::kovra::UserMediaStream,
                               public system::IPrintable,
                               public ITransparentDecorator<tavrin::kovra::UserMediaStream> {
public:
    LoggingUserMediaStream(const std::shared_ptr<tavrin::kovra::UserMediaStream>& inner,
                           const std::shared_ptr<logging::Logger>& logger);

    tavrin::common::RequestStatus ApplyOptions(const tavrin::kovra::UserMediaOptions& options) override;
    std::shared_ptr<tavrin::kovra::MediaStream> GetMediaStream() const override;
    void SetLastVideoFrameCapturedReceivedCallback(const LastVideoFrameCapturedReceivedCallback& callback) override;
    void SetFrameReadyCallback(const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& trackToReceiveFramesFrom,
                               const FrameReadyForProcessingCallback& callback) override;
    void RequestLastVideoFrameCaptured() override;

    void Print(std::ostream* stream) const override;
    std::shared_ptr<tavrin::kovra::UserMediaStream> GetInner() const override { return inner_; }

private:
    std::shared_ptr<tavrin::kovra::UserMediaStream> inner_;
    std::shared_ptr<logging::Logger> logger_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin

namespace std {

// Prints the innermost user-media stream beneath any number of logging layers, querying only that one.
std::ostream& operator<<(std::ostream& stream, const std::shared_ptr<tavrin::kovra::UserMediaStream>& userMediaStream);

}  // namespace std
