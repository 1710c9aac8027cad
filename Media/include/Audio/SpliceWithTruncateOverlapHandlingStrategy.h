#pragma once

#include "Media/IOverlapHandlingStrategy.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace audio {

// Splices overlapping audio payloads, truncating the earlier one.
class SpliceWithTruncateOverlapHandlingStrategy final : public IOverlapHandlingStrategy {
public:
    SpliceWithTruncateOverlapHandlingStrategy(const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                                              const std::shared_ptr<logging::Logger>& logger)
        : payloadFactory_(payloadFactory), logger_(logger) {}

    // Least form: passes every payload on as it is until splicing is built.
    bool TryHandleOverlap(const std::shared_ptr<pipeline::Payload>& payload,
                          std::shared_ptr<pipeline::Payload>* output) override {
        *output = payload;
        return true;
    }
    void Print(std::ostream* stream) const override { *stream << "SpliceWithTruncateOverlapHandlingStrategy[]"; }

    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
