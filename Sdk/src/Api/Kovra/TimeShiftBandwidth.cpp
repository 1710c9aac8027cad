/*
 * Maintains an explicit bandwidth limit and a seek limit, and publishes the stricter of the two.
 * LimitBandwidth ties each limit to a numbered handle, and ReleaseBandwidthLimit clears the limit
 * only for the newest number. The two limits travel through separate subjects and meet in
 * GetObservableBandwidthLimit.
 */
#include "Api/Kovra/TimeShift.h"

#include "Sdk/Api/Common/CommonToSdkDisposableAdapter.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Media/DVR/DvrConfiguration.h"

#include <algorithm>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

void TimeShift::ApplySeekBandwidthLimitation() {
    const auto limitation = dvrConfiguration_->seekBandwidthLimitation;
    // Without a configured value an empty limit is published, which leaves the explicit limit
    // alone in force.
    seekBandwidthLimitSubject_->OnNext(limitation ? OptionalLimit(system::BitsPerSecond(*limitation))
                                                  : OptionalLimit());
}

std::unique_ptr<tavrin::common::Disposable> TimeShift::LimitBandwidth(uint64_t bitsPerSecond) {
    const system::BitsPerSecond limit(bitsPerSecond);
    uint64_t callNumber = 0;
    {
        // Storing and publishing under one lock: a release racing with a new limit cannot publish out of order.
        std::lock_guard<std::mutex> lock(bandwidthLimitMutex_);
        // Taken under the lock, so the highest number belongs to the limit stored last.
        callNumber = ++bandwidthLimitCounter_;
        const OptionalLimit previous = currentBandwidthLimit_.Exchange(limit);
        if (previous) {
            TAVRIN_LOG(logger_, Info) << *this << ": setting new bandwidth limit [" << bitsPerSecond
                                      << "], which is overriding a previous active bandwidth limit of ["
                                      << previous->GetValue() << "]";
        } else {
            TAVRIN_LOG(logger_, Info) << *this << ": setting new bandwidth limit [" << bitsPerSecond << "]";
        }
        bandwidthLimitSubject_->OnNext(limit);
    }
    // The handle holds the time shift weakly: it does not prolong the replay, and disposing it
    // afterwards does nothing.
    const std::weak_ptr<TimeShift> weakSelf = shared_from_this();
    return std::make_unique<api::common::CommonToSdkDisposableAdapter>(
        disposableFactory_->CreateAllDisposable([weakSelf, callNumber] {
            if (const auto alive = weakSelf.lock()) {
                alive->ReleaseBandwidthLimit(callNumber);
            }
        }));
}

void TimeShift::ReleaseBandwidthLimit(uint64_t callNumber) {
    std::lock_guard<std::mutex> lock(bandwidthLimitMutex_);
    // A later call has replaced this limit. If handle 1 is disposed when the counter is at 2, the
    // limit of call 2 must stay.
    if (bandwidthLimitCounter_.load() != callNumber) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << *this << ": releasing bandwidth limit";
    currentBandwidthLimit_.Store(OptionalLimit());
    bandwidthLimitSubject_->OnNext(OptionalLimit());
}

std::shared_ptr<TimeShift::BandwidthLimitObservable> TimeShift::GetObservableBandwidthLimit() const {
    const auto explicitLimits = bandwidthLimitSubject_;
    // Each new seek limit switches to a fresh mapping of the explicit limits. The subject is
    // captured instead of this, so the observable does not depend on the time shift's lifetime.
    return seekBandwidthLimitSubject_->FlatMapLatest<OptionalLimit>([explicitLimits](const OptionalLimit& seek) {
        return explicitLimits->Map<OptionalLimit>([seek](const OptionalLimit& limit) {
            if (seek && limit) {
                return OptionalLimit(std::min(*seek, *limit));
            }
            // At most one limit is set here, so that one applies; with neither set the result is
            // empty, meaning unlimited.
            return seek ? seek : limit;
        });
    });
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
