/*
 * Declares a handle that ties together the input subscription, the output origin, two duration
 * subjects and a reset callback. The members are const, so what the getters return is fixed at
 * construction. Reset is the one call that acts on the running stage, and it does so through the
 * callback alone.
 */
#pragma once

#include "Media/Stream/Exporting/IPrePostRollFlagger.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// The flagger over its subscription, which keeps the pipeline, and its output origin.
class PrePostRollFlagger final : public IPrePostRollFlagger {
public:
    // Stores its arguments unchecked, so the caller must pass a callable reset action and non-null
    // streams.
    PrePostRollFlagger(const std::shared_ptr<webrtc::IStreamSubscription>& inputStreamSubscription,
                       const std::shared_ptr<DurationSubject>& preRollOffsetFromSegmentStartSubject,
                       const std::shared_ptr<DurationSubject>& segmentDurationSubject, const Options& options,
                       std::function<void()> resetAction,
                       const std::shared_ptr<webrtc::IStreamOrigin>& outputStreamOrigin);

    void Print(std::ostream* stream) const override;
    std::shared_ptr<webrtc::IStreamSubscription> GetInputStream() const override { return inputStreamSubscription_; }
    std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const override { return outputStreamOrigin_; }
    std::shared_ptr<DurationSubject> GetPreRollOffsetFromSegmentStartSubject() const override {
        return preRollOffsetFromSegmentStartSubject_;
    }
    std::shared_ptr<DurationSubject> GetSegmentDurationSubject() const override { return segmentDurationSubject_; }
    // Runs on the caller's thread. An empty std::function would throw std::bad_function_call here.
    void Reset() override { resetAction_(); }
    // The reference points into this object, so it must not outlive it.
    const Options& GetOptions() const override { return options_; }

private:
    // Declared first and therefore destroyed last: the origin, the callback and the subjects are
    // released before this reference.
    const std::shared_ptr<webrtc::IStreamSubscription> inputStreamSubscription_;
    const std::shared_ptr<DurationSubject> preRollOffsetFromSegmentStartSubject_;
    const std::shared_ptr<DurationSubject> segmentDurationSubject_;
    const Options options_;
    const std::function<void()> resetAction_;
    const std::shared_ptr<webrtc::IStreamOrigin> outputStreamOrigin_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
