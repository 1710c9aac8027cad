#pragma once

#include "Common/Observable/ISubject.h"
#include "Media/Stream/Exporting/ITimeStampSplicer.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// The splicer over its subscription, which keeps the pipeline, and its output origin.
class TimeStampSplicer final : public ITimeStampSplicer {
public:
    using RtpTimeStampSubject = observable::ISubject<uint64_t, std::exception>;

    TimeStampSplicer(const std::shared_ptr<webrtc::IStreamSubscription>& inputStreamSubscription,
                     const Options& options, const std::shared_ptr<webrtc::IStreamOrigin>& outputStreamOrigin,
                     const std::shared_ptr<RtpTimeStampSubject>& rtpTimeStampAtTimeBaseSubject,
                     std::function<void()> resetAction);

    void Print(std::ostream* stream) const override;
    std::shared_ptr<webrtc::IStreamSubscription> GetInputStream() const override { return inputStreamSubscription_; }
    std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const override { return outputStreamOrigin_; }
    std::shared_ptr<RtpTimeStampObservable> GetRtpTimeStampAtTimeBaseObservable() const override {
        return rtpTimeStampAtTimeBaseSubject_;
    }
    void Reset() override { resetAction_(); }
    const Options& GetOptions() const override { return options_; }

private:
    const std::shared_ptr<webrtc::IStreamSubscription> inputStreamSubscription_;
    const Options options_;
    const std::shared_ptr<webrtc::IStreamOrigin> outputStreamOrigin_;
    const std::shared_ptr<RtpTimeStampSubject> rtpTimeStampAtTimeBaseSubject_;
    const std::function<void()> resetAction_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
