#pragma once

#include "Sdk/Common/Disposable.h"
#include "Sdk/Common/Observable.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Kovra/SeekOrigin.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace kovra {

// The replay of a recorded stream.
class TimeShift {
public:
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

    virtual ~TimeShift() = default;

    virtual void Loop(const std::chrono::milliseconds& duration) = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Play() = 0;
    // Each returns the outcome of the seek.
    virtual std::shared_ptr<common::Observable<common::RequestStatus>> Seek(const std::chrono::milliseconds& offset,
                                                                            SeekOrigin origin) = 0;
    virtual std::shared_ptr<common::Observable<common::RequestStatus>> Seek(const TimePoint& timePoint) = 0;
    virtual std::shared_ptr<common::Observable<bool>> GetObservableReadyForPlaybackStatus() const = 0;
    virtual std::shared_ptr<common::Observable<common::RequestStatus>> GetObservableFailure() const = 0;
    virtual std::shared_ptr<common::Observable<TimePoint>> GetObservablePlaybackHead() const = 0;
    virtual std::shared_ptr<common::Observable<bool>> GetObservableEnded() const = 0;
    // The limit lasts as long as the returned handle.
    virtual std::unique_ptr<common::Disposable> LimitBandwidth(uint64_t bitsPerSecond) = 0;
    virtual TimePoint GetStartTime() const = 0;
};

}  // namespace kovra
}  // namespace tavrin
