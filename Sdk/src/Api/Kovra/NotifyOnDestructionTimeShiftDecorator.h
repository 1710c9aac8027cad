#pragma once

#include "Sdk/Kovra/TimeShift.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Forwards every call to the time shift it wraps and, when released, runs the notification once, while the wrapped
// time shift still exists. The time-shift manager learns this way that the application let a time shift go.
class NotifyOnDestructionTimeShiftDecorator : public tavrin::kovra::TimeShift {
public:
    // Throws std::invalid_argument without a time shift or a notification.
    NotifyOnDestructionTimeShiftDecorator(std::shared_ptr<tavrin::kovra::TimeShift> timeShift,
                                          std::function<void()> notification);
    ~NotifyOnDestructionTimeShiftDecorator() override;

    void Loop(const std::chrono::milliseconds& duration) override;
    void Stop() override;
    void Pause() override;
    void Play() override;
    std::shared_ptr<tavrin::common::Observable<tavrin::common::RequestStatus>> Seek(
        const std::chrono::milliseconds& offset, tavrin::kovra::SeekOrigin origin) override;
    std::shared_ptr<tavrin::common::Observable<tavrin::common::RequestStatus>> Seek(
        const TimePoint& timePoint) override;
    std::shared_ptr<tavrin::common::Observable<bool>> GetObservableReadyForPlaybackStatus() const override;
    std::shared_ptr<tavrin::common::Observable<tavrin::common::RequestStatus>> GetObservableFailure() const override;
    std::shared_ptr<tavrin::common::Observable<TimePoint>> GetObservablePlaybackHead() const override;
    std::shared_ptr<tavrin::common::Observable<bool>> GetObservableEnded() const override;
    std::unique_ptr<tavrin::common::Disposable> LimitBandwidth(uint64_t bitsPerSecond) override;
    TimePoint GetStartTime() const override;

private:
    std::shared_ptr<tavrin::kovra::TimeShift> timeShift_;
    std::function<void()> notification_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
