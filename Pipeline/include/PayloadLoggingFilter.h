#pragma once

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Pipeline/PayloadFlowAccessor.h"
#include "Pipeline/PayloadFlows.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace pipeline {

// Logs one payload in full at most once every 30 seconds, optionally only payloads the predicate
// accepts (every payload without one), and passes every payload on.
template <typename T>
class PayloadLoggingFilter : public IPayloadFilter2<T> {
public:
    // Given the payload's own reference, so that asking takes no copy of it.
    using Predicate = std::function<bool(const std::shared_ptr<Payload>&)>;

    static constexpr std::chrono::seconds kLogInterval{30};

    PayloadLoggingFilter(std::string description, const std::shared_ptr<logging::Logger>& logger,
                         Predicate predicate = nullptr)
        : description_(std::move(description)), predicate_(std::move(predicate)), logger_(logger->Clone()) {}

    void ApplyFilter(T payload, const MediaSinkHandler2<T>& sink) override {
        const std::shared_ptr<Payload>& shared = PayloadFlowAccessor::GetPayload(payload);
        if (shared != nullptr && (!predicate_ || predicate_(shared))) {
            TAVRIN_LOG_THROTTLED_BY(throttle_, logger_, Info)
                << *this << ", logged payload=[" << logging::LoggingVerbosityHelper::Verbose << *shared << "]";
        }
        sink(std::forward<T>(payload));
    }

    void Print(std::ostream* stream) const override {
        *stream << "PayloadLoggingFilter[logInterval=" << kLogInterval.count() << "s, description=" << description_
                << "]";
    }

private:
    const std::string description_;
    const Predicate predicate_;
    // Its own logger throttles only this line, so the line's own throttle has the same windows.
    const std::shared_ptr<logging::Logger> logger_;
    logging::ConfinedThrottle throttle_{kLogInterval};
};

}  // namespace pipeline
}  // namespace tavrin
