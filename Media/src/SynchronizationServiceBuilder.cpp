/*
 * Turns the settings held by the builder into a service through one call to
 * SynchronizationService::Create; the arguments go by position, and the two bools could change
 * places without a compile error.
 */
#include "Media/SynchronizationServiceBuilder.h"

#include "SynchronizationService.h"

namespace tavrin {
namespace media {

std::shared_ptr<ISynchronizationService> SynchronizationServiceBuilder::BuildSynchronizationService() {
    return SynchronizationService::Create(
        timeProvider_, payloadFactory_, medianFactory_, rollingExtremumFactory_, observableFactory_, disposableFactory_,
        senderReportMonitorBuilderFactory_, clockRateResolverFactory_, subscriptions_, switchingStreams_, logger_,
        isTimeBaseAdjustmentEnabled_, minimumTimeBaseAdjustmentInterval_, isSenderReportRolloverCounterEnabled_);
}

}  // namespace media
}  // namespace tavrin
