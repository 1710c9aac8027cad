#pragma once

#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"
#include "Sdk/Api/ITransparentDecorator.h"
#include "Sdk/Kovra/MediaStream.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Writes a record before and after every call of the stream it wraps, and wraps the renderers, tracks and
// ended streams that come back in logging decorators with the same logger.
class LoggingMediaStream : public tavrin::kovra::MediaStream,
                           public system::IPrintable,
                           public ITransparentDecorator<tavrin::kovra::MediaStream> {
public:
    LoggingMediaStream(const std::shared_ptr<tavrin::kovra::MediaStream>& inner,
                       const std::shared_ptr<logging::Logger>& logger);

    void Stop(const std::string& reason) override;
    void SetStreamEndedCallback(const StreamEndedCallback& callback) override;
    std::shared_ptr<tavrin::kovra::Renderer> CreateRenderer() const override;
    std::shared_ptr<tavrin::kovra::Renderer> CreateRenderer(
        const tavrin::kovra::RendererOptions& options) const override;
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetAudioTracks() const override;
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetVideoTracks() const override;
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetTracks() const override;
    tavrin::kovra::StreamEndedState HasEnded() const override;
    std::shared_ptr<tavrin::common::Observable<tavrin::kovra::MediaStreamEndedInfo>> GetObservableEndedInfo()
        const override;

    void Print(std::ostream* stream) const override;
    std::shared_ptr<tavrin::kovra::MediaStream> GetInner() const override { return inner_; }

    // The same tracks, each set one wrapped in a new track decorator; empty elements stay empty.
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> DecorateTracks(
        const std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>& tracks) const;

private:
    std::shared_ptr<tavrin::kovra::MediaStream> inner_;
    std::shared_ptr<logging::Logger> logger_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin

namespace std {

// Prints the innermost stream beneath every transparent decorator: the SDK's own stream by its own text, any
// other as the pointer it was given.
std::ostream& operator<<(std::ostream& stream, const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStream);

}  // namespace std
