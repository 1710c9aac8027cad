/*
 * Keeps the result of a packager's creation together: the parts are set once by the constructor,
 * never replaced, and handed out by const accessors.
 */
#pragma once

#include "Media/Stream/Exporting/IPackager.h"

#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// The packager over its subscription, which keeps the pipeline, and its output origin.
class Packager final : public IPackager {
public:
    Packager(const Options& options, const std::shared_ptr<webrtc::IStreamSubscription>& inputStreamSubscription,
             const std::shared_ptr<webrtc::IStreamOrigin>& outputStreamOrigin)
        : options_(options),
          inputStreamSubscription_(inputStreamSubscription),
          outputStreamOrigin_(outputStreamOrigin) {}

    void Print(std::ostream* stream) const override;
    std::shared_ptr<webrtc::IStreamSubscription> GetInputStream() const override { return inputStreamSubscription_; }
    std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const override { return outputStreamOrigin_; }

private:
    // A copy, so that a later change to the caller's options does not reach the packager.
    const Options options_;
    // Shared ownership: the subscription lives at least as long as the packager, even if its
    // creator has let go of it.
    const std::shared_ptr<webrtc::IStreamSubscription> inputStreamSubscription_;
    const std::shared_ptr<webrtc::IStreamOrigin> outputStreamOrigin_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
