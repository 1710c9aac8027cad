/*
 * The constructor settles the whole outcome by creating five properties, which the observable
 * getters and both Seek overloads then hand out. No method here writes to them, so Play, Stop or
 * Seek can be called in any order without altering readiness, failure or end. The member pointers
 * are const, so repeated calls to one getter return the same object.
 */
#include "Api/Kovra/NullTimeShift.h"

#include "Common/Disposable/NullDisposable.h"
#include "Sdk/Api/Common/CommonToSdkDisposableAdapter.h"
#include "Sdk/Api/Common/HotObservableProperty.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using tavrin::common::RequestStatus;

// The properties are made directly: the property factory only holds the observable factory, which a property
// without operators does not need.
NullTimeShift::NullTimeShift(const std::shared_ptr<const disposable::DisposableFactory>&,
                             const std::shared_ptr<const api::common::ObservablePropertyFactory>&)
    : readyForPlayback_(api::common::HotObservableProperty<bool>::CreateHotObservableProperty(false)),
      failure_(api::common::HotObservableProperty<RequestStatus>::CreateHotObservableProperty(RequestStatus::kFailed)),
      playbackHead_(api::common::HotObservableProperty<TimePoint>::CreateHotObservablePropertyWithoutValue()),
      ended_(api::common::HotObservableProperty<bool>::CreateHotObservableProperty(true)),
      seekResult_(
          api::common::HotObservableProperty<RequestStatus>::CreateHotObservableProperty(RequestStatus::kFailed)) {}

// The duration is not looked at, so zero and negative values are accepted as well.
void NullTimeShift::Loop(const std::chrono::milliseconds&) {}

void NullTimeShift::Stop() {}

void NullTimeShift::Pause() {}

void NullTimeShift::Play() {}

// Both overloads return this one property, created as kFailed. It is separate from the failure
// property, so setting one leaves the other as it was.
std::shared_ptr<tavrin::common::Observable<RequestStatus>> NullTimeShift::Seek(const std::chrono::milliseconds&,
                                                                               tavrin::kovra::SeekOrigin) {
    return seekResult_;
}

std::shared_ptr<tavrin::common::Observable<RequestStatus>> NullTimeShift::Seek(const TimePoint&) {
    return seekResult_;
}

std::shared_ptr<tavrin::common::Observable<bool>> NullTimeShift::GetObservableReadyForPlaybackStatus() const {
    return readyForPlayback_;
}

std::shared_ptr<tavrin::common::Observable<RequestStatus>> NullTimeShift::GetObservableFailure() const {
    return failure_;
}

// Created without a value, unlike the other four, so it offers no initial position.
std::shared_ptr<tavrin::common::Observable<NullTimeShift::TimePoint>> NullTimeShift::GetObservablePlaybackHead() const {
    return playbackHead_;
}

std::shared_ptr<tavrin::common::Observable<bool>> NullTimeShift::GetObservableEnded() const {
    return ended_;
}

// Each call gives the caller its own disposable that undoes nothing; the limit is ignored, zero
// included.
std::unique_ptr<tavrin::common::Disposable> NullTimeShift::LimitBandwidth(uint64_t) {
    return std::make_unique<api::common::CommonToSdkDisposableAdapter>(std::make_unique<disposable::NullDisposable>());
}

// A default-constructed time point, not a record of when a stream began.
NullTimeShift::TimePoint NullTimeShift::GetStartTime() const {
    return TimePoint();
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
