#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/IPrintable.h"

#include <boost/date_time/posix_time/ptime.hpp>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline

namespace sdk {
namespace api {
namespace kovra {

class TimeShift;

// What a manager keeps of one of its time shifts: the subjects through which the renderer's devices report
// the replay's playback head and end, and what playout set up for the time shift (released by Stop).
class TimeShiftContext final : public system::IPrintable {
public:
    using PlaybackTimeSubject = observable::ISubject<boost::posix_time::ptime, std::exception>;
    using PayloadSubject = observable::ISubject<std::shared_ptr<pipeline::Payload>, std::exception>;

    TimeShiftContext(uint64_t identifier, const std::weak_ptr<TimeShift>& timeShift,
                     const std::shared_ptr<PlaybackTimeSubject>& playbackTimeSubject,
                     const std::shared_ptr<PayloadSubject>& payloadSubject);
    ~TimeShiftContext() override;

    TimeShiftContext(const TimeShiftContext&) = delete;
    TimeShiftContext& operator=(const TimeShiftContext&) = delete;

    uint64_t GetIdentifier() const { return identifier_; }
    std::shared_ptr<TimeShift> TryGetTimeShift() const { return timeShift_.lock(); }

    // Keeps the subscription that feeds the time shift's bandwidth limit to its switching chunk server.
    void SetBandwidthLimitSubscription(std::unique_ptr<disposable::IDisposable>&& subscription);
    // Keeps what a started playout needs; Stop releases it.
    void SetPlayout(std::function<void()>&& release);
    // Any number of times, on any thread; never takes the manager's lock.
    void Stop();

    void Print(std::ostream* stream) const override;

private:
    const uint64_t identifier_;
    const std::weak_ptr<TimeShift> timeShift_;
    const std::shared_ptr<PlaybackTimeSubject> playbackTimeSubject_;
    const std::shared_ptr<PayloadSubject> payloadSubject_;
    std::unique_ptr<disposable::IDisposable> bandwidthLimitSubscription_;
    std::mutex mutex_;
    std::function<void()> releasePlayout_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
