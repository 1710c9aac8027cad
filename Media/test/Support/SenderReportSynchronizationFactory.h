/*
 * Builds a SynchronizationServiceBuilder with real collaborators around a clock the test chooses.
 * Each Create call makes a new set of them; only the clock carries over from one call to the next.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Math/MedianFactory.h"
#include "Common/Math/RollingExtremumFactory.h"
#include "Common/Meta/TypeList.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Media/ClockRateResolverFactory.h"
#include "Media/ISynchronizationServiceBuilder.h"
#include "Media/SenderReportMonitorBuilderFactory.h"
#include "Media/SynchronizationServiceBuilder.h"
#include "Pipeline/PayloadFactory.h"

#include <memory>

namespace tavrin {
namespace media {
namespace test {

// The synchronisation service builders of the SDK's object factory: sender-report based, with the
// median and extremum trackers and the clock rates of the descriptions.
class SenderReportSynchronizationFactory final
    : public generic::IFactory<ISynchronizationServiceBuilder, meta::TypeList<>> {
public:
    // Shares ownership of the clock, so it lives at least as long as this factory.
    explicit SenderReportSynchronizationFactory(const std::shared_ptr<environment::ITimeProvider>& clock)
        : clock_(clock) {}
    // The one clock goes to both the builder and the sender report monitors. With separate clocks,
    // a test that moves time by hand would move it for one and not the other.
    std::shared_ptr<ISynchronizationServiceBuilder> Create() const override {
        // Made first because the observables, their utilities and the builder all take this same
        // instance.
        const auto disposables = std::make_shared<const disposable::DisposableFactory>();
        return std::make_shared<SynchronizationServiceBuilder>(
            clock_, std::make_shared<pipeline::PayloadFactory>(), std::make_shared<const math::MedianFactory>(),
            std::make_shared<const math::RollingExtremumFactory>(),
            std::make_shared<observable::ObservableFactory>(
                std::make_shared<observable::ObservableUtilities>(disposables), disposables),
            disposables, std::make_shared<SenderReportMonitorBuilderFactory>(clock_),
            std::make_shared<ClockRateResolverFactory>(),
            std::make_shared<logging::Logger>("MediaSynch", boost::none, false));
    }

private:
    const std::shared_ptr<environment::ITimeProvider> clock_;
};

}  // namespace test
}  // namespace media
}  // namespace tavrin
