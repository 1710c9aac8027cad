#pragma once

#include "Sdk/Kovra/TimeShift.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable

namespace sdk {
namespace api {
namespace common {
template <typename T>
class HotObservableProperty;
class ObservablePropertyFactory;
}  // namespace common
namespace kovra {

// A time shift that replays nothing: never ready, failed (500), ended, without playback head; every operation
// does nothing and never fails. Its properties are shared: a holder that sets one is seen by later readers.
class NullTimeShift : public tavrin::kovra::TimeShift {
public:
    NullTimeShift(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                  const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory);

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
    const std::shared_ptr<api::common::HotObservableProperty<bool>> readyForPlayback_;
    const std::shared_ptr<api::common::HotObservableProperty<tavrin::common::RequestStatus>> failure_;
    const std::shared_ptr<api::common::HotObservableProperty<TimePoint>> playbackHead_;
    const std::shared_ptr<api::common::HotObservableProperty<bool>> ended_;
    const std::shared_ptr<api::common::HotObservableProperty<tavrin::common::RequestStatus>> seekResult_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
