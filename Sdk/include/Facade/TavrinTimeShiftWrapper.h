#pragma once

#include "Sdk/Facade/TavrinDate.h"
#include "Sdk/Facade/TavrinSeekOrigin.h"
#include "Sdk/Kovra/TimeShift.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace facade {

class TavrinDisposableWrapper;
class TavrinObservableBoolWrapper;
class TavrinObservableDateWrapper;
class TavrinObservableRequestStatusWrapper;

// Replays the recorded past of a stream. Seconds become whole milliseconds toward zero; dates become
// instants to the millisecond, and back.
class TavrinTimeShiftWrapper {
public:
    // Throws TavrinException for an empty pointer.
    explicit TavrinTimeShiftWrapper(std::shared_ptr<tavrin::kovra::TimeShift> timeShift);

    void loop(TavrinTimeInterval seconds);
    void stop();
    void pause();
    void play();
    // The outcome of that seek. An origin without core counterpart throws TavrinException before the core
    // is called.
    std::shared_ptr<TavrinObservableRequestStatusWrapper> seek(TavrinTimeInterval offset, TavrinSeekOrigin origin);
    std::shared_ptr<TavrinObservableRequestStatusWrapper> seek(const TavrinDate& date);
    std::shared_ptr<TavrinObservableBoolWrapper> getObservableReadyForPlaybackStatus() const;
    std::shared_ptr<TavrinObservableRequestStatusWrapper> getObservableFailure() const;
    std::shared_ptr<TavrinObservableDateWrapper> getObservablePlaybackHead() const;
    std::shared_ptr<TavrinObservableBoolWrapper> getObservableEnded() const;
    // The limit lasts as long as the returned object.
    std::shared_ptr<TavrinDisposableWrapper> limitBandwidth(uint64_t bitsPerSecond);
    TavrinDate getStartTime() const;

private:
    const std::shared_ptr<tavrin::kovra::TimeShift> wrappedTimeShift_;
};

}  // namespace facade
}  // namespace tavrin
