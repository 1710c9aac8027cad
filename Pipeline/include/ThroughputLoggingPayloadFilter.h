#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Math/ThroughputCalculators.h"
#include "Common/Network/TrafficDirection.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/ThroughputType.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace tavrin {
namespace pipeline {

// Counts the bytes passing a point of a pipeline and, once per measuring period, logs the bit rates
// and totals: whole payloads, and for RTP/SRTP also without the RTP overhead. Never changes or holds a
// payload. Called on its pipeline's thread only (the calculators have no lock).
class ThroughputLoggingPayloadFilter : public ISharedPayloadFilter {
public:
    using Calculators = math::ThroughputCalculators<ThroughputType>;

    static constexpr std::chrono::seconds kLogInterval{2};

    ThroughputLoggingPayloadFilter(const std::shared_ptr<Calculators>& calculators, network::TrafficDirection direction,
                                   const std::string& name,
                                   const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                   const std::shared_ptr<logging::Logger>& logger);

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    void Measure(const Payload& payload);

    const std::shared_ptr<Calculators> calculators_;
    const network::TrafficDirection direction_;
    const std::string name_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    std::map<ThroughputType, math::ThroughputCalculation> results_;
};

}  // namespace pipeline
}  // namespace tavrin
