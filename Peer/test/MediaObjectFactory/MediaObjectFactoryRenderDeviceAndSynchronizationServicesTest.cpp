/*
 * Checks how a built media object factory wires its player render device, sender report,
 * synchronization and switching group services. The fixture subclass fills in collaborators in its
 * constructor, so they are in place before a test body calls Build(). Three of the four tests then
 * read back, through getters, what a service holds and let ExpectWiring compare it by address with
 * the objects kept by the fixture or by the factory. An equal but separate object therefore fails.
 * Create() is called twice where a new object is expected, and a second Build() shows what belongs
 * to one factory alone.
 */
#include "MediaObjectFactoryFixture.h"

#include "Media/ClockRateResolverFactory.h"
#include "Media/Converter/SenderReportPipelineFactory.h"
#include "Media/RenderDeviceUtilities.h"
#include "Media/SenderReportMonitorBuilderFactory.h"
#include "Media/Stream/Switching/Groups/SwitchingGroupInputStreamRegistry.h"
#include "Media/SynchronizationServiceBuilder.h"

#include "Webrtc/StreamAdapterFactory.h"
#include "Webrtc/StreamSubscriptionFactory.h"
#include "Webrtc/ThreadDispatchedStreamFactory.h"
#include "Webrtc/ThreadDispatchedStreamManager.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace peer {
namespace test {
namespace {

// The stand-ins that these services read, filled where the common fixture leaves them empty.
class MediaObjectFactoryRenderDeviceAndSynchronizationServicesTest : public MediaObjectFactoryFixture {
protected:
    // The base fixture's constructor has already run here, so its holders can be written to, and
    // the test body that calls Build() runs later.
    MediaObjectFactoryRenderDeviceAndSynchronizationServicesTest() {
        webrtc_->streamAdapterFactory_ = std::make_shared<webrtc::StreamAdapterFactory>();
        webrtc_->threadDispatchedStreamManager_ = std::make_shared<webrtc::ThreadDispatchedStreamManager>(
            std::make_shared<const webrtc::ThreadDispatchedStreamFactory>(
                streams_.subscriptionFactory, streams_.eventHandlerFactory, streams_.disposableFactory));
        // The pipeline factory has to be set in this struct before the next step, because rtcp_ is
        // replaced as a whole by an object constructed from it.
        RtcpObjectFactory::StandIns rtcp;
        rtcp.senderReportPipelineFactory = Marker<protocol::rtcp::SenderReportPipelineFactory>();
        rtcp_ = std::make_shared<RtcpObjectFactory>(rtcp);
        // The switching group registry test expects this pointer, and ExpectWiring reports a null
        // expectation as a failure, so it has to be filled.
        pipeline_->payloadDurationDetectionStrategyFactory_ =
            Marker<pipeline::PayloadDurationDetectionStrategyFactory>();
    }
};

// One row of a pointer comparison. The addresses are untyped so that collaborators of unrelated
// types fit in one table. A row owns nothing, so the objects behind it must outlive the check. The
// conversion to const void* keeps the address of the static type, so both sides should be pointers
// to the same type or base.
struct Wiring {
    const char* what;
    const void* kept;
    const void* expected;
};

// Non-fatal checks are used so that one bad row does not hide the rows after it. The null check on
// expected is needed because two nulls compare equal: a row with both sides empty would satisfy
// the second check while proving nothing.
void ExpectWiring(const std::vector<Wiring>& wirings) {
    for (const auto& wiring : wirings) {
        EXPECT_NE(wiring.expected, nullptr) << wiring.what << ": the fixture left the collaborator empty";
        EXPECT_EQ(wiring.kept, wiring.expected) << wiring.what;
    }
}

// The null player builder and native-frame processor filter factories built here are replaced by the
// platform step; the platform step's test checks what replaces them.
TEST_F(MediaObjectFactoryRenderDeviceAndSynchronizationServicesTest, ThePlayerRenderDeviceBuilderIsANewOneEachTime) {
    const auto factory = Build();

    const auto player = factory->playerRenderDeviceBuilderFactory_->Create();
    ASSERT_TRUE(player);
    // The first builder is still held by player, so the second one cannot reuse its address, and
    // different addresses mean different objects.
    EXPECT_NE(factory->playerRenderDeviceBuilderFactory_->Create(), player);
}

TEST_F(MediaObjectFactoryRenderDeviceAndSynchronizationServicesTest,
       SenderReportPipelinesAndRenderUtilitiesReadTheStandIns) {
    const auto factory = Build();
    const auto& senderReports = *factory->senderReportPipelineFactory_;
    const auto& utilities = *factory->renderDeviceUtilities_;
    // Two rows below expect this pointer, one for the sender reports and one for the render
    // utilities, so the test stops here if it is empty.
    ASSERT_TRUE(factory->payloadPipelineRenderDeviceFactory_);
    ExpectWiring({
        {"sender reports: stream adapter factory", senderReports.GetStreamAdapterFactory().get(),
         webrtc_->streamAdapterFactory_.get()},
        {"sender reports: thread-dispatched stream manager", senderReports.GetThreadDispatchedStreamManager().get(),
         webrtc_->threadDispatchedStreamManager_.get()},
        {"sender reports: payload pipeline render device factory",
         senderReports.GetPayloadPipelineRenderDeviceFactory().get(),
         factory->payloadPipelineRenderDeviceFactory_.get()},
        {"sender reports: disposable factory", senderReports.GetDisposableFactory().get(),
         common_->disposableFactory_.get()},
        {"sender reports: event handler factory", senderReports.GetEventHandlerFactory().get(),
         common_->eventHandlerFactory_.get()},
        {"sender reports: RTCP sender report pipeline factory",
         senderReports.GetRtcpSenderReportPipelineFactory().get(), rtcp_->GetSenderReportPipelineFactory().get()},
        {"render utilities: event handler factory", utilities.GetEventHandlerFactory().get(),
         common_->eventHandlerFactory_.get()},
        {"render utilities: payload pipeline factory", utilities.GetPayloadPipelineFactory().get(),
         pipeline_->payloadPipelineFactory_.get()},
        {"render utilities: payload pipeline render device factory",
         utilities.GetPayloadPipelineRenderDeviceFactory().get(), factory->payloadPipelineRenderDeviceFactory_.get()},
    });
}

TEST_F(MediaObjectFactoryRenderDeviceAndSynchronizationServicesTest,
       SynchronizationBuildersAreNewButShareTheirOwnLoggerAndMonitors) {
    const auto factory = Build();
    // The getters used below belong to the concrete builder, hence the cast. It yields null for a
    // builder of another type, which the assertions after it catch before anything is
    // dereferenced.
    const auto first = std::dynamic_pointer_cast<media::SynchronizationServiceBuilder>(
        factory->synchronizationServiceBuilderFactory_->Create());
    const auto second = std::dynamic_pointer_cast<media::SynchronizationServiceBuilder>(
        factory->synchronizationServiceBuilderFactory_->Create());
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);

    const auto& logger = first->GetLogger();
    ASSERT_TRUE(logger);
    EXPECT_EQ(logger->GetName(), "MediaSynch");
    EXPECT_FALSE(logger->GetKey());
    EXPECT_FALSE(logger->IgnoresKeyReduction());
    // Together with the next check this pins the logger's scope: it is not the factory-wide
    // logger, yet both builders hold the same one, so it is not made anew on each Create() either.
    EXPECT_NE(logger, factory->logger_);
    EXPECT_EQ(second->GetLogger(), logger);

    const auto& monitors = first->GetSenderReportMonitorBuilderFactory();
    ASSERT_TRUE(monitors);
    EXPECT_EQ(second->GetSenderReportMonitorBuilderFactory(), monitors);
    // Only the first builder's collaborators are listed; the second one is compared above for the
    // logger and the monitor factory.
    ExpectWiring({
        {"monitors: time provider", monitors->GetTimeProvider().get(), common_->timeProvider_.get()},
        {"builder: time provider", first->GetTimeProvider().get(), common_->timeProvider_.get()},
        {"builder: payload factory", first->GetPayloadFactory().get(), pipeline_->payloadFactory_.get()},
        {"builder: median factory", first->GetMedianFactory().get(), common_->medianFactory_.get()},
        {"builder: rolling extremum factory", first->GetRollingExtremumFactory().get(),
         common_->rollingExtremumFactory_.get()},
        {"builder: observable factory", first->GetObservableFactory().get(), common_->observableFactory_.get()},
        {"builder: disposable factory", first->GetDisposableFactory().get(), common_->disposableFactory_.get()},
        {"builder: clock rate resolver factory", first->GetClockRateResolverFactory().get(),
         factory->clockRateResolverFactory_.get()},
    });

    // Another media object factory has its own logger and monitors.
    const auto other = std::dynamic_pointer_cast<media::SynchronizationServiceBuilder>(
        Build()->synchronizationServiceBuilderFactory_->Create());
    ASSERT_TRUE(other);
    // The first factory's logger and monitors are still held here, so their addresses cannot have
    // been reused by the other factory's objects.
    EXPECT_NE(other->GetLogger(), logger);
    EXPECT_NE(other->GetSenderReportMonitorBuilderFactory(), monitors);
}

TEST_F(MediaObjectFactoryRenderDeviceAndSynchronizationServicesTest,
       TheSwitchingGroupRegistryIsSharedAndTakesTheSynchronizationFactory) {
    const auto factory = Build();
    const auto& registry = factory->switchingGroupInputStreamRegistry_;
    ASSERT_TRUE(registry);
    // shared_from_this() needs an object that a shared_ptr already owns, so this also shows that
    // the registry was created under shared ownership.
    EXPECT_EQ(registry->shared_from_this(), registry);
    // The last row expects the factory-wide logger, unlike the synchronization builders, which
    // have a separate one.
    ExpectWiring({
        {"synchronization service builder factory", registry->GetSynchronizationServiceBuilderFactory().get(),
         factory->synchronizationServiceBuilderFactory_.get()},
        {"event handler factory", registry->GetEventHandlerFactory().get(), common_->eventHandlerFactory_.get()},
        {"observable factory", registry->GetObservableFactory().get(), common_->observableFactory_.get()},
        {"payload pipeline factory", registry->GetPayloadPipelineFactory().get(),
         pipeline_->payloadPipelineFactory_.get()},
        {"payload factory", registry->GetPayloadFactory().get(), pipeline_->payloadFactory_.get()},
        {"payload duration detection strategy factory", registry->GetPayloadDurationDetectionStrategyFactory().get(),
         pipeline_->payloadDurationDetectionStrategyFactory_.get()},
        {"logger", registry->GetLogger().get(), factory->logger_.get()},
    });
}

}  // namespace
}  // namespace test
}  // namespace peer
}  // namespace tavrin
