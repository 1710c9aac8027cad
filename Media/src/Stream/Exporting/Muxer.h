#pragma once

#include "Media/Stream/Exporting/IMuxer.h"

#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// The muxer holds only its output: the inputs' bound subscriptions keep the pipelines.
class Muxer final : public IMuxer {
public:
    Muxer(const Options& options, const std::shared_ptr<webrtc::IStreamOrigin>& outputStreamOrigin)
        : options_(options), outputStreamOrigin_(outputStreamOrigin) {}

    void Print(std::ostream* stream) const override;
    std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const override { return outputStreamOrigin_; }
    const Options& GetOptions() const override { return options_; }

private:
    const Options options_;
    const std::shared_ptr<webrtc::IStreamOrigin> outputStreamOrigin_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
