#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/IPayloadSiftingStrategy.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace pipeline {

// Passes the payloads its strategy accepts and drops the others. Drops are logged at most once per
// 10 seconds across all sifting filters of the process.
class PayloadSiftingImmutableFilter : public ISharedPayloadFilter {
public:
    static constexpr std::chrono::seconds kDropLogInterval{10};

    PayloadSiftingImmutableFilter(std::shared_ptr<logging::Logger> logger,
                                  std::shared_ptr<const IPayloadSiftingStrategy> strategy)
        : logger_(std::move(logger)), strategy_(std::move(strategy)) {}

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override {
        *stream << "PayloadSiftingImmutableFilter[" << *strategy_ << "]";
    }

private:
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const IPayloadSiftingStrategy> strategy_;
};

}  // namespace pipeline
}  // namespace tavrin
