#pragma once

#include "Sdk/Common/Disposable.h"
#include "Sdk/Express/ExpressSubscriber.h"
#include "Sdk/Kovra/MediaStream.h"

#include <boost/optional.hpp>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace sdk {
namespace api {
namespace express {
class IStreamMonitor;
}  // namespace express
namespace kovra {
class ISdkContext;
}  // namespace kovra
namespace express {

// The subscription handle: forwards to the subscribed stream, reports its end to the stream monitor and
// stops the stream (and the renderer made with it) when stopped or destroyed. Any thread may call it.
class ExpressSubscriber final : public tavrin::express::ExpressSubscriber {
public:
    // Throws TavrinException for a null stream or monitor, or a present but null renderer.
    ExpressSubscriber(std::shared_ptr<tavrin::kovra::MediaStream> mediaStream,
                      const std::shared_ptr<api::express::IStreamMonitor>& monitor,
                      std::shared_ptr<logging::Logger> logger,
                      std::shared_ptr<const api::kovra::ISdkContext> sdkContext,
                      boost::optional<std::shared_ptr<tavrin::kovra::Renderer>> renderer);
    ~ExpressSubscriber() override;

    std::shared_ptr<tavrin::kovra::Renderer> CreateRenderer() override;
    std::shared_ptr<tavrin::kovra::Renderer> CreateRenderer(const tavrin::kovra::RendererOptions& options) override;
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetAudioTracks() const override;
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetVideoTracks() const override;
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetTracks() const override;
    bool HasEnded() const override;
    // Stops the renderer, then the stream, on every call; the stream acts on its first stop only.
    void Stop(const std::string& reason) override;
    void EnableAudio() override;
    void DisableAudio() override;
    void EnableVideo() override;
    void DisableVideo() override;

private:
    static void SetEnabled(const std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>& tracks, bool enabled);

    const std::shared_ptr<tavrin::kovra::MediaStream> mediaStream_;
    const boost::optional<std::shared_ptr<tavrin::kovra::Renderer>> renderer_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const api::kovra::ISdkContext> sdkContext_;
    std::unique_ptr<tavrin::common::Disposable> endedSubscription_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
