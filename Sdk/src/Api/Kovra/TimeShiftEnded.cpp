#include "Api/Kovra/TimeShift.h"

#include "Common/Observable/ObservableOperators.h"

#include "Common/Observable/ObservableFactory.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// True once the last packet of the segment has been rendered, false again with the next chunk media stream;
// a looping replay never ends.
std::function<std::shared_ptr<TimeShift::EndedObservable>()> TimeShift::CreateObservableEnded() const {
    const auto endReached = segmentEndReachedSubject_;
    const auto durations = desiredSegmentDurationSubject_;
    const auto factory = observableFactory_;
    return [endReached, durations, factory]() -> std::shared_ptr<EndedObservable> {
        const auto ended = durations->FlatMapLatest<bool>(
            [endReached,
             factory](const OptionalDuration& loop) -> std::shared_ptr<observable::IObservable<bool, std::exception>> {
                if (loop) {
                    return observable::ObservableOperators::Just<bool, std::exception>(*factory, false);
                }
                return endReached;
            });
        const auto previous = std::make_shared<std::atomic<bool>>(false);
        const auto changes =
            ended->Filter([previous](const bool& value) { return previous->exchange(value) != value; });
        return observable::ObservableOperators::MapWithError<bool, tavrin::common::RequestStatus>(
            changes, [](const bool& value) { return value; },
            [](const std::exception&) { return tavrin::common::RequestStatus::kFailed; });
    };
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
