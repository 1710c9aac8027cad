#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/PayloadFlows.h"

#include <chrono>
#include <memory>
#include <string>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
template <typename T>
class PayloadPipelineFactory2;
namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace media {

// The jitter buffer a URI source puts behind its reader: a queue on a thread of its own, bounded by
// the total duration it holds, then the filter that releases payloads at their pace.
class UriSourceJitterBuffer final {
public:
    static std::shared_ptr<pipeline::ISharedPayloadFilter> Create(
        std::chrono::milliseconds duration, const std::string& tag,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>& threads,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>& pipelineFactory,
        const std::shared_ptr<logging::Logger>& logger);
};

}  // namespace media
}  // namespace tavrin
