#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/PayloadFlows.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {

// Paces a stream that arrives in bursts to the payloads' own durations (99 % of them while a
// backlog drains), by blocking the calling thread: it belongs right behind a thread filter, whose
// queue is the jitter buffer.
class JitterBufferFilter final : public pipeline::ISharedPayloadFilter {
public:
    JitterBufferFilter(const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                       const std::shared_ptr<logging::Logger>& logger)
        : timeProvider_(timeProvider), logger_(logger) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override { *stream << "JitterBufferFilter[]"; }

private:
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    int64_t nextReleaseTime_ = 0;
};

}  // namespace media
}  // namespace tavrin
