/*
 * Declares the fixed handle a caller keeps on a depackager: it gives out the input subscription,
 * the output origin and the options, and forwards a reset to a stored action. Its fields are
 * const, so nothing can be exchanged after construction.
 */
#pragma once

#include "Media/Stream/Exporting/IDepackager.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// The depackager over its subscription, which keeps the pipeline, and its output origin.
class Depackager final : public IDepackager {
public:
    Depackager(pipeline::MediaProtocol inputStreamMediaProtocol,
               const std::shared_ptr<webrtc::IStreamSubscription>& inputStreamSubscription, const Options& options,
               const std::shared_ptr<webrtc::IStreamOrigin>& outputStreamOrigin, std::function<void()> resetAction);

    void Print(std::ostream* stream) const override;
    std::shared_ptr<webrtc::IStreamSubscription> GetInputStream() const override { return inputStreamSubscription_; }
    std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const override { return outputStreamOrigin_; }
    // Calling an empty std::function throws std::bad_function_call, so the constructor has to be
    // given a real action.
    void Reset() override { resetAction_(); }
    const Options& GetOptions() const override { return options_; }

private:
    const pipeline::MediaProtocol inputStreamMediaProtocol_;
    const std::shared_ptr<webrtc::IStreamSubscription> inputStreamSubscription_;
    // A copy of the caller's options, so the reference from GetOptions() stays valid as long as
    // this object lives.
    const Options options_;
    const std::function<void()> resetAction_;
    const std::shared_ptr<webrtc::IStreamOrigin> outputStreamOrigin_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
