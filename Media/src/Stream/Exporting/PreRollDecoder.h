/*
 * Declares the handle returned for a pre-roll decoding stage: it holds the input subscription, the
 * options and the output origin, and offers no way to change the stage after creation.
 */
#pragma once

#include "Media/Stream/Exporting/IPreRollDecoder.h"

#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// The pre-roll decoder over its subscription, which keeps the pipelines, and its output origin.
class PreRollDecoder final : public IPreRollDecoder {
public:
    // Copies the options and shares both pointers without checking them, although Print later
    // dereferences them.
    PreRollDecoder(const std::shared_ptr<webrtc::IStreamSubscription>& inputStreamSubscription, const Options& options,
                   const std::shared_ptr<webrtc::IStreamOrigin>& outputStreamOrigin)
        : inputStreamSubscription_(inputStreamSubscription),
          options_(options),
          outputStreamOrigin_(outputStreamOrigin) {}

    void Print(std::ostream* stream) const override;
    std::shared_ptr<webrtc::IStreamSubscription> GetInputStream() const override { return inputStreamSubscription_; }
    std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const override { return outputStreamOrigin_; }
    // Returns a reference to the member, valid only while this object lives.
    const Options& GetOptions() const override { return options_; }

private:
    // Members are destroyed in reverse order, so this reference is given up after the one to the
    // origin.
    const std::shared_ptr<webrtc::IStreamSubscription> inputStreamSubscription_;
    const Options options_;
    const std::shared_ptr<webrtc::IStreamOrigin> outputStreamOrigin_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
