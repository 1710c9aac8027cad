/*
 * Wraps another filter and logs before delegating to it. A payload qualifies for a line while the
 * first-payload flag is unset or when it is traced; the throttle may still hold that line back.
 * Whatever the logging decides, the wrapped filter gets the payload and the caller's sink.
 */
#pragma once

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/Threading/Thread.h"
#include "IPayloadFilter2.h"
#include "MediaSinkHandler2.h"
#include "PayloadFlowAccessor.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

namespace tavrin {
namespace pipeline {

// Logs the first payload a stage receives and then the payloads that carry the trace flag, at most
// one line per 2 seconds per stage, and passes every payload on to the wrapped filter.
template <typename T>
class LoggingPayloadFilter : public IPayloadFilter2<T> {
public:
    static constexpr std::chrono::seconds kLogInterval{2};

    LoggingPayloadFilter(std::shared_ptr<IPayloadFilter2<T>> filter, const std::shared_ptr<logging::Logger>& logger)
        : filter_(std::move(filter)),
          logger_(
              std::make_shared<logging::Logger>(logger->GetName(), logger->GetKey(), logger->IgnoresKeyReduction())) {}

    void ApplyFilter(T payload, const MediaSinkHandler2<T>& sink) override {
        // Must be used before the payload is forwarded: it may refer into a container that the
        // wrapped filter then takes over.
        const auto& shared = PayloadFlowAccessor::GetPayload(payload);
        // A null payload counts as untraced, but is still logged if it comes first.
        const bool traced = shared != nullptr && shared->GetTraceFlag();
        if (!firstPayloadSeen_.load(std::memory_order_relaxed) || traced) {
            TAVRIN_LOG_THROTTLED(logger_, Info, kLogInterval)
                << "On thread [" << tavrin::threading::Thread::GetThreadNameWithId(std::this_thread::get_id())
                << "], passing the following Payload through filter [" << *filter_
                << "]: " << logging::LoggingVerbosityHelper::Verbose << PrintablePayload(shared);
            // Set even when the throttle held the line back. Relaxed order is enough because the
            // flag guards no other data.
            firstPayloadSeen_.store(true, std::memory_order_relaxed);
        }
        filter_->ApplyFilter(std::forward<T>(payload), sink);
    }

    // Delegates instead of returning filter_, so nested decorators are peeled down to the
    // innermost filter.
    std::shared_ptr<IPayloadFilter2<T>> Unwrap() const override { return filter_->Unwrap(); }

    void Print(std::ostream* stream) const override { *stream << "LoggingPayloadFilter[Filter=" << *filter_ << "]"; }

private:
    struct PrintablePayload {
        explicit PrintablePayload(const std::shared_ptr<Payload>& value) : payload(value) {}
        friend std::ostream& operator<<(std::ostream& stream, const PrintablePayload& printable) {
            if (printable.payload == nullptr) {
                return stream << "NULL";
            }
            return stream << *printable.payload;
        }
        // A reference, not a copy: the object must not outlive the pointer it was made from, so
        // use it only as a temporary within one statement.
        const std::shared_ptr<Payload>& payload;
    };

    const std::shared_ptr<IPayloadFilter2<T>> filter_;
    const std::shared_ptr<logging::Logger> logger_;
    // A race can at worst log one more first line.
    std::atomic<bool> firstPayloadSeen_{false};
};

}  // namespace pipeline
}  // namespace tavrin
