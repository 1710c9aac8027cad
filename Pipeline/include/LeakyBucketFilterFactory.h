#pragma once

#include "Pipeline/LeakyBucketOptions.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class ITimerFactory;
}  // namespace network

namespace pipeline {

// Makes the pacing stage of outgoing packets, whose class is private to this module.
class LeakyBucketFilterFactory {
public:
    // The stage hands held containers on from a timer of the timer factory, so its sinks run on the
    // timer's thread, which must be the thread that applies the stage.
    static std::shared_ptr<IContainerFilter> CreateLeakyBucketFilter(
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger,
        const LeakyBucketOptions& options);
};

}  // namespace pipeline
}  // namespace tavrin
