/*
 * Forwards a payload if its identifier is in a replaceable set, and otherwise drops and logs it;
 * an empty set drops everything. A spin lock guards the set, while a set of one is also published
 * through two atomics that ApplyFilter tries first. The lock is not recursive and Print takes it,
 * so this filter must not be printed while the lock is held.
 */
#include "PayloadIdentifierFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <ctime>
#include <ostream>

namespace tavrin {
namespace media {

std::shared_ptr<PayloadIdentifierFilter> PayloadIdentifierFilter::CreatePayloadIdentifierFilter(
    const std::vector<pipeline::PayloadIdentifier>& payloadIdentifiersToPassThrough,
    const std::shared_ptr<logging::Logger>& logger) {
    return std::make_shared<PayloadIdentifierFilter>(payloadIdentifiersToPassThrough, logger);
}

PayloadIdentifierFilter::PayloadIdentifierFilter(
    const std::vector<pipeline::PayloadIdentifier>& payloadIdentifiersToPassThrough,
    const std::shared_ptr<logging::Logger>& logger)
    : logger_(logger),
      payloadIdentifiersToPassThrough_(payloadIdentifiersToPassThrough.begin(), payloadIdentifiersToPassThrough.end()) {
    PublishSingleIdentifier();
}

// Expects the flag to be false on entry, since a set of any size but one leaves it untouched. A
// vector holding 7 twice collapses to one identifier and is published here.
void PayloadIdentifierFilter::PublishSingleIdentifier() {
    if (payloadIdentifiersToPassThrough_.size() != 1) {
        return;
    }
    singleIdentifier_.store(payloadIdentifiersToPassThrough_.begin()->GetValue(), std::memory_order_relaxed);
    // Released after the value is written, so a reader whose acquire load sees the flag set also
    // sees the value.
    hasSingleIdentifier_.store(true, std::memory_order_release);
}

void PayloadIdentifierFilter::SetPayloadIdentifiersToPassThrough(const Identifiers& payloadIdentifiersToPassThrough) {
    Lock();
    // Cleared first: a payload checked against the single value meanwhile sees the old set or the new one.
    hasSingleIdentifier_.store(false, std::memory_order_release);
    payloadIdentifiersToPassThrough_ = payloadIdentifiersToPassThrough;
    PublishSingleIdentifier();
    Unlock();
}

void PayloadIdentifierFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                          const pipeline::SharedPayloadSinkHandler& sink) {
    bool passes = false;
    if (hasSingleIdentifier_.load(std::memory_order_acquire)) {
        passes = singleIdentifier_.load(std::memory_order_relaxed) == payload->GetPayloadIdentifier().GetValue();
    } else {
        // Released again before the sink or the log runs: the log prints this filter, and Print
        // would spin forever on a lock its own thread held.
        Lock();
        passes = payloadIdentifiersToPassThrough_.count(payload->GetPayloadIdentifier()) != 0;
        Unlock();
    }
    if (passes) {
        sink(payload);
        return;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
        << "[" << *this << "] dropping payload because SSRC is not on the list. Dropped payload [" << *payload << "].";
}

void PayloadIdentifierFilter::Lock() const {
    for (int attempt = 0; lock_.test_and_set(std::memory_order_acquire); ++attempt) {
        // The first failed try is repeated at once; from the second on the thread sleeps 1000 ns
        // between tries, which lets the holder run.
        if (attempt >= 1) {
            const timespec pause{0, 1000};
            nanosleep(&pause, nullptr);
        }
    }
}

void PayloadIdentifierFilter::Print(std::ostream* stream) const {
    // Under the lock: a replacement running meanwhile would free the nodes being printed.
    Lock();
    std::vector<pipeline::PayloadIdentifier> identifiers(payloadIdentifiersToPassThrough_.begin(),
                                                         payloadIdentifiersToPassThrough_.end());
    Unlock();
    *stream << "PayloadIdentifierFilter[PayloadIdentifiersToPassThrough=";
    for (size_t i = 0; i < identifiers.size(); ++i) {
        *stream << (i == 0 ? "" : ", ") << identifiers[i];
    }
    *stream << "]";
}

}  // namespace media
}  // namespace tavrin
