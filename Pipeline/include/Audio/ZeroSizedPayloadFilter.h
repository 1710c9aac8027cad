#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {
namespace pipeline {
namespace audio {

// Drops audio payloads without samples and renumbers the audio behind each drop, so that numbers stay
// contiguous where the input's were; gaps already in the input remain.
class ZeroSizedPayloadFilter : public ISharedPayloadFilter {
public:
    static constexpr std::chrono::seconds kDropLogInterval{2};

    ZeroSizedPayloadFilter(std::shared_ptr<const PayloadFactory> payloadFactory,
                           std::shared_ptr<logging::Logger> logger)
        : payloadFactory_(std::move(payloadFactory)), logger_(std::move(logger)) {}

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<const PayloadFactory> payloadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    std::optional<uint64_t> lastInputSequenceNumber_;
    std::optional<uint64_t> outputSequenceNumber_;
};

}  // namespace audio
}  // namespace pipeline
}  // namespace tavrin
