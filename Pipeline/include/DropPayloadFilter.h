#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/PayloadFlows.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace pipeline {

// Drops the payloads its condition selects, logging at most one drop per 2 seconds per filter.
class DropPayloadFilter : public ISharedPayloadFilter {
public:
    using DropCondition = std::function<bool(const std::shared_ptr<Payload>&)>;

    static constexpr std::chrono::seconds kDropLogInterval{2};
    // True for RTP and SRTP payloads.
    static const DropCondition kDropRtpCondition;

    DropPayloadFilter(DropCondition dropCondition, const std::shared_ptr<logging::Logger>& logger,
                      std::vector<std::string>&& tags);

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const DropCondition dropCondition_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::vector<std::string> tags_;
};

}  // namespace pipeline
}  // namespace tavrin
