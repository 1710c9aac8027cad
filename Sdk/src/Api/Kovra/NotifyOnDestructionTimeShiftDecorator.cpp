/*
 * Each playback call goes straight to one shared time shift, with its arguments and result
 * unchanged, so the class does work of its own only when it is built and when it is destroyed. The
 * constructor refuses a missing time shift or notification, which is why the forwarding methods
 * use the pointer without testing it. That pointer is given up only in the destructor, after the
 * notification has run.
 */
#include "Api/Kovra/NotifyOnDestructionTimeShiftDecorator.h"

#include <stdexcept>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using tavrin::common::RequestStatus;

NotifyOnDestructionTimeShiftDecorator::NotifyOnDestructionTimeShiftDecorator(
    std::shared_ptr<tavrin::kovra::TimeShift> timeShift, std::function<void()> notification)
    : timeShift_(std::move(timeShift)), notification_(std::move(notification)) {
    // Tests the members, because the parameters have already been moved from. A throw here leaves
    // the object unconstructed, so its destructor does not run and a rejected notification is not
    // called.
    if (!timeShift_ || !notification_) {
        throw std::invalid_argument("A time shift and a notification are required");
    }
}

NotifyOnDestructionTimeShiftDecorator::~NotifyOnDestructionTimeShiftDecorator() {
    // Must come before the reset below, so that a notification that looks at the wrapped time
    // shift still finds it. It must not throw, since an exception leaving a destructor normally
    // ends the program.
    notification_();
    // Frees whatever the notification captured before this object's hold on the time shift goes.
    notification_ = nullptr;
    timeShift_.reset();
}

void NotifyOnDestructionTimeShiftDecorator::Loop(const std::chrono::milliseconds& duration) {
    timeShift_->Loop(duration);
}

void NotifyOnDestructionTimeShiftDecorator::Stop() {
    timeShift_->Stop();
}

void NotifyOnDestructionTimeShiftDecorator::Pause() {
    timeShift_->Pause();
}

void NotifyOnDestructionTimeShiftDecorator::Play() {
    timeShift_->Play();
}

std::shared_ptr<tavrin::common::Observable<RequestStatus>> NotifyOnDestructionTimeShiftDecorator::Seek(
    const std::chrono::milliseconds& offset, tavrin::kovra::SeekOrigin origin) {
    // The observable comes from the wrapped time shift and holds no reference to this decorator,
    // so keeping it does not delay the notification.
    return timeShift_->Seek(offset, origin);
}

std::shared_ptr<tavrin::common::Observable<RequestStatus>> NotifyOnDestructionTimeShiftDecorator::Seek(
    const TimePoint& timePoint) {
    return timeShift_->Seek(timePoint);
}

std::shared_ptr<tavrin::common::Observable<bool>>
NotifyOnDestructionTimeShiftDecorator::GetObservableReadyForPlaybackStatus() const {
    return timeShift_->GetObservableReadyForPlaybackStatus();
}

std::shared_ptr<tavrin::common::Observable<RequestStatus>> NotifyOnDestructionTimeShiftDecorator::GetObservableFailure()
    const {
    return timeShift_->GetObservableFailure();
}

std::shared_ptr<tavrin::common::Observable<NotifyOnDestructionTimeShiftDecorator::TimePoint>>
NotifyOnDestructionTimeShiftDecorator::GetObservablePlaybackHead() const {
    return timeShift_->GetObservablePlaybackHead();
}

std::shared_ptr<tavrin::common::Observable<bool>> NotifyOnDestructionTimeShiftDecorator::GetObservableEnded() const {
    return timeShift_->GetObservableEnded();
}

std::unique_ptr<tavrin::common::Disposable> NotifyOnDestructionTimeShiftDecorator::LimitBandwidth(
    uint64_t bitsPerSecond) {
    return timeShift_->LimitBandwidth(bitsPerSecond);
}

NotifyOnDestructionTimeShiftDecorator::TimePoint NotifyOnDestructionTimeShiftDecorator::GetStartTime() const {
    return timeShift_->GetStartTime();
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
