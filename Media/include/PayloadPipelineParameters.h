#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"

#include <chrono>
#include <exception>
#include <memory>

namespace tavrin {
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace protocol {
namespace sdp {
class SdpMedia;
}  // namespace sdp
}  // namespace protocol
namespace media {

// The timing values of one received stream, read once from its media section: fixed at creation as
// plain fields, and live as behaviour subjects that follow the playout-delay offsets. Offsets replace
// each other; they never accumulate. Subjects publish on the thread that delivers an offset.
class PayloadPipelineParameters final {
public:
    using DurationSubject = observable::ISubject<std::chrono::microseconds, std::exception>;
    using OffsetObservable = observable::IObservable<std::chrono::milliseconds, std::exception>;

    static constexpr std::chrono::microseconds kDefaultPlayoutDelay{230000};
    static constexpr std::chrono::microseconds kDefaultPlayoutDataTimeout{3000000};
    static constexpr std::chrono::microseconds kPlaybackTimeLeadBeyondDelay{3000000};
    static constexpr std::chrono::microseconds kMinOrderingBufferDuration{50000};

    PayloadPipelineParameters(const std::shared_ptr<protocol::sdp::SdpMedia>& media,
                              const std::shared_ptr<OffsetObservable>& playoutDelayOffsets,
                              const std::shared_ptr<const observable::ObservableFactory>& observableFactory);
    ~PayloadPipelineParameters();

    PayloadPipelineParameters(const PayloadPipelineParameters&) = delete;
    PayloadPipelineParameters& operator=(const PayloadPipelineParameters&) = delete;

    // max(50 ms, round(f × delay)), f being 0.8 with NACK and 0.3 without; saturates at the maximum.
    static std::chrono::microseconds ComputeOrderingBufferDuration(bool canReceiveNack,
                                                                   std::chrono::microseconds playoutDelay);

    const bool canReceiveNack;
    const std::chrono::microseconds playoutDelay;
    const std::chrono::microseconds orderingBufferDuration;
    const std::shared_ptr<DurationSubject> playoutDelaySubject;
    const std::shared_ptr<DurationSubject> orderingBufferDurationSubject;
    const std::shared_ptr<DurationSubject> playoutDataTimeoutSubject;
    const std::shared_ptr<DurationSubject> maxPlaybackTimeLeadSubject;

private:
    void OnPlayoutDelayOffset(std::chrono::milliseconds offset) const;

    std::unique_ptr<disposable::IDisposable> playoutDelayOffsetSubscription_;
};

}  // namespace media
}  // namespace tavrin
