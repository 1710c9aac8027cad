#pragma once

#include "Media/IOverlapHandlingStrategy.h"
#include "Pipeline/Payload.h"

#include <boost/optional.hpp>

#include <chrono>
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

// Keeps audio continuous in media time: a payload that lies wholly in time already passed on is
// dropped, one that starts more than the tolerance before that end loses its covered start (a view,
// no copy) and keeps its end. The RTP time stamp of a cut payload is kept.
class SpliceWithTruncateOverlapHandlingStrategy final : public IOverlapHandlingStrategy {
public:
    SpliceWithTruncateOverlapHandlingStrategy(const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                                              const std::shared_ptr<logging::Logger>& logger)
        : payloadFactory_(payloadFactory), logger_(logger) {}

    static constexpr std::chrono::microseconds kTolerance{1000};

    bool TryHandleOverlap(const std::shared_ptr<pipeline::Payload>& payload,
                          std::shared_ptr<pipeline::Payload>* output) override;
    void Print(std::ostream* stream) const override;

    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    boost::optional<pipeline::Payload::TimeStamp> currentOverlapEnd_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
