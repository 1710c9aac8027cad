#include "Sdk/Facade/TavrinTimeShiftWrapper.h"

#include "Sdk/Facade/TavrinDisposableWrapper.h"
#include "Sdk/Facade/TavrinDuration.h"
#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Facade/TavrinSeekOriginConverter.h"

#include "Facade/TavrinArgumentCheck.h"

#include <chrono>

namespace tavrin {
namespace facade {

TavrinTimeShiftWrapper::TavrinTimeShiftWrapper(std::shared_ptr<tavrin::kovra::TimeShift> timeShift)
    : wrappedTimeShift_(std::move(timeShift)) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedTimeShift_, "timeShift", Error);
}

void TavrinTimeShiftWrapper::loop(TavrinTimeInterval seconds) {
    wrappedTimeShift_->Loop(std::chrono::milliseconds(TavrinDuration::toMilliseconds(seconds)));
}

void TavrinTimeShiftWrapper::stop() {
    wrappedTimeShift_->Stop();
}

void TavrinTimeShiftWrapper::pause() {
    wrappedTimeShift_->Pause();
}

void TavrinTimeShiftWrapper::play() {
    wrappedTimeShift_->Play();
}

std::shared_ptr<TavrinObservableRequestStatusWrapper> TavrinTimeShiftWrapper::seek(TavrinTimeInterval offset,
                                                                                   TavrinSeekOrigin origin) {
    const tavrin::kovra::SeekOrigin coreOrigin = TavrinSeekOriginConverter::fromObjCEnum(origin);
    return std::make_shared<TavrinObservableRequestStatusWrapper>(
        wrappedTimeShift_->Seek(std::chrono::milliseconds(TavrinDuration::toMilliseconds(offset)), coreOrigin));
}

std::shared_ptr<TavrinObservableRequestStatusWrapper> TavrinTimeShiftWrapper::seek(const TavrinDate& date) {
    return std::make_shared<TavrinObservableRequestStatusWrapper>(
        wrappedTimeShift_->Seek(TavrinObservableDateWrapper::convertToCppType(date)));
}

std::shared_ptr<TavrinObservableBoolWrapper> TavrinTimeShiftWrapper::getObservableReadyForPlaybackStatus() const {
    return std::make_shared<TavrinObservableBoolWrapper>(wrappedTimeShift_->GetObservableReadyForPlaybackStatus());
}

std::shared_ptr<TavrinObservableRequestStatusWrapper> TavrinTimeShiftWrapper::getObservableFailure() const {
    return std::make_shared<TavrinObservableRequestStatusWrapper>(wrappedTimeShift_->GetObservableFailure());
}

std::shared_ptr<TavrinObservableDateWrapper> TavrinTimeShiftWrapper::getObservablePlaybackHead() const {
    return std::make_shared<TavrinObservableDateWrapper>(wrappedTimeShift_->GetObservablePlaybackHead());
}

std::shared_ptr<TavrinObservableBoolWrapper> TavrinTimeShiftWrapper::getObservableEnded() const {
    return std::make_shared<TavrinObservableBoolWrapper>(wrappedTimeShift_->GetObservableEnded());
}

std::shared_ptr<TavrinDisposableWrapper> TavrinTimeShiftWrapper::limitBandwidth(uint64_t bitsPerSecond) {
    return std::make_shared<TavrinDisposableWrapper>(wrappedTimeShift_->LimitBandwidth(bitsPerSecond));
}

TavrinDate TavrinTimeShiftWrapper::getStartTime() const {
    const tavrin::kovra::TimeShift::TimePoint start = wrappedTimeShift_->GetStartTime();
    return *TavrinObservableDateWrapper::convertToObjCType(&start);
}

}  // namespace facade
}  // namespace tavrin
