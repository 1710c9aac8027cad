/*
 * Compares a media payload's timestamp with the steady clock and forwards it only if it lies
 * within the permitted lag and lead. The two limits arrive through subscriptions made in the
 * constructor and are kept in a shared Limits object as atomics, so ApplyFilter reads them without
 * a lock while another thread may update them. Timestamps must therefore be in microseconds on the
 * same time base as the clock.
 */
#include "LateOrEarlyPacketDroppingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <ostream>
#include <utility>

namespace tavrin {
namespace media {

namespace {

// Process-wide: one throttle per kind of drop, shared by every filter of this class.
constexpr std::chrono::seconds kDropLogInterval{2};

}  // namespace

// Both limits are 0 until the observables deliver a value; until then a media payload passes only
// if its timestamp equals the current time.
LateOrEarlyPacketDroppingFilter::LateOrEarlyPacketDroppingFilter(
    const std::shared_ptr<DurationObservable>& maxPlaybackTimeLead,
    const std::shared_ptr<DurationObservable>& maxPlaybackTimeLag,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider, const std::shared_ptr<logging::Logger>& logger)
    : timeProvider_(timeProvider), logger_(logger), limits_(std::make_shared<Limits>()) {
    // The callbacks hold Limits weakly and never touch the filter itself, so one that arrives
    // during or after destruction either finds Limits alive or does nothing.
    const std::weak_ptr<Limits> limits = limits_;
    leadSubscription_ = maxPlaybackTimeLead->Subscribe(
        DurationObservable::SubscriberType([limits](const std::chrono::microseconds& value) {
            if (const auto alive = limits.lock()) {
                alive->maxPlaybackTimeLead.store(value.count());
            }
        }));
    lagSubscription_ = maxPlaybackTimeLag->Subscribe(
        DurationObservable::SubscriberType([limits](const std::chrono::microseconds& value) {
            if (const auto alive = limits.lock()) {
                alive->maxPlaybackTimeLag.store(value.count());
            }
        }));
}

// Ends both subscriptions explicitly, so that the observables stop feeding limits nobody reads.
LateOrEarlyPacketDroppingFilter::~LateOrEarlyPacketDroppingFilter() {
    if (lagSubscription_) {
        lagSubscription_->Dispose();
    }
    if (leadSubscription_) {
        leadSubscription_->Dispose();
    }
}

void LateOrEarlyPacketDroppingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                  const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    // Positive when the payload is overdue, negative when it is early: at 1000000 a timestamp of
    // 900000 gives lag 100000, and one of 1050000 gives -50000.
    const int64_t lag = now - payload->GetTimeStamp().count();
    // A lag exactly at the limit still passes: with a limit of 80000, 80000 is kept and 80001 is
    // dropped.
    if (lag > limits_->maxPlaybackTimeLag.load()) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kDropLogInterval)
            << *this << ": Dropping payload [" << *payload << "] because it is too late: [" << lag << "us]";
        return;
    }
    // An early payload with lag -50000 has lead 50000. For an overdue one the lead is negative, so
    // a limit of 0 or more lets it through here.
    const int64_t lead = -lag;
    if (lead > limits_->maxPlaybackTimeLead.load()) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kDropLogInterval)
            << *this << ": Dropping payload [" << *payload << "] because it is too early: [" << lead << "us]";
        return;
    }
    sink(payload);
}

void LateOrEarlyPacketDroppingFilter::Print(std::ostream* stream) const {
    *stream << "LateOrEarlyPacketDroppingFilter[MaxPlaybackTimeLead=" << limits_->maxPlaybackTimeLead.load()
            << "us, MaxPlaybackTimeLag=" << limits_->maxPlaybackTimeLag.load() << "us]";
}

}  // namespace media
}  // namespace tavrin
