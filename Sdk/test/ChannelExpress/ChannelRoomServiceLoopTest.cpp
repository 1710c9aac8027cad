#include "Api/Express/ChannelExpress.h"
#include "Api/Express/ExpressChannelRoomService.h"
#include "Api/Express/ExpressChannelRoomServiceFactory.h"
#include "Api/Express/IdentifierRegistry.h"
#include "Api/Express/JoinChannelOptions.h"
#include "Api/Express/JoinChannelOptionsBuilder.h"
#include "Api/Express/JoinRoomOptionsBuilder.h"
#include "Api/Express/StreamSelectorStrategyFactory.h"
#include "Api/Protocol/ProtocolRegistry.h"
#include "Api/Room/ChannelOptionsBuilder.h"
#include "Sdk/Express/ExpressSubscriber.h"

#include "../RoomExpress/RoomExpressFixture.h"
#include "Common/Observable/ISubject.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

// An application that may not play in the background, whose background state the test reports.
class ChannelLoopApplication : public tavrin::test::FakeApplicationStatus, public os::IAppPermissions {
public:
    explicit ChannelLoopApplication(const std::shared_ptr<const observable::ObservableFactory>& factory)
        : backgrounded(factory->CreateBehaviorSubject<bool, std::exception>(true)) {}

    ObservablePointer<bool> GetObservableIsBackgroundedStatus() const override { return backgrounded; }
    bool CanPlayAudioInBackground() const override { return false; }
    bool CanRecordAudioInBackground() const override { return false; }
    bool CanRecordVideoInBackground() const override { return false; }

    const std::shared_ptr<observable::ISubject<bool, std::exception>> backgrounded;
};

using LoopSubscriberPointer = std::shared_ptr<tavrin::express::ExpressSubscriber>;

class ChannelRoomServiceLoopTest : public RoomExpressFixture {
protected:
    void TearDown() override {
        services_.clear();
        for (auto& channelExpress : channelExpresses_) {
            std::weak_ptr<api::express::ChannelExpress> weak = channelExpress;
            channelExpress.reset();
            EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weak.expired(); }));
        }
        channelExpresses_.clear();
        RoomExpressFixture::TearDown();
    }

    std::shared_ptr<api::SdkContext> Context() const {
        return api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
    }

    std::shared_ptr<api::express::ChannelExpress> NewChannelExpress() {
        auto channelExpress = std::make_shared<api::express::ChannelExpress>(
            NewRoomExpress(), Context(), std::make_shared<logging::Logger>("Express", boost::none, false));
        channelExpresses_.push_back(channelExpress);
        return channelExpress;
    }

    // A channel with the given express in it, through a plain room join.
    RoomServicePointer JoinNewChannel(const std::shared_ptr<api::express::ChannelExpress>& channelExpress,
                                      std::string* channelId) {
        const auto roomExpress = std::dynamic_pointer_cast<api::express::RoomExpress>(channelExpress->GetRoomExpress());
        const std::string alias = UniqueAlias();
        const RoomPointer channel = CreateRoom(roomExpress, alias);
        EXPECT_TRUE(channel);
        *channelId = channel ? channel->GetRoomId() : std::string();
        return Join(roomExpress, JoinByAlias(alias));
    }

    static std::shared_ptr<const api::express::JoinChannelOptions> ViewerOptions() {
        api::express::JoinChannelOptionsBuilder builder(
            std::make_shared<const media::video::NativeRenderLayerReferenceFactory>());
        api::express::JoinRoomOptionsBuilder join;
        builder.WithJoinRoomOptions(join.BuildJoinRoomOptions());
        return std::dynamic_pointer_cast<const api::express::JoinChannelOptions>(builder.BuildJoinChannelOptions());
    }

    std::vector<std::shared_ptr<tavrin::room::RoomService>> services_;
    std::vector<std::shared_ptr<api::express::ChannelExpress>> channelExpresses_;
};

TEST_F(ChannelRoomServiceLoopTest, NothingIsLookedForUntilTheAppComesToTheForeground) {
    const auto channelExpress = NewChannelExpress();
    std::string channelId;
    const RoomServicePointer roomService = JoinNewChannel(channelExpress, &channelId);
    ASSERT_TRUE(roomService);
    const auto context = Context();
    const auto application = std::make_shared<ChannelLoopApplication>(context->GetObservableFactory());
    const auto& shared = *context->GetChannelRoomServiceFactory();
    const api::express::ExpressChannelRoomServiceFactory factory(
        shared.GetDisposableFactory(), shared.GetTimeProvider(), shared.GetEventHandlerFactory(),
        shared.GetObservableFactory(), shared.GetAdapterFactory(), shared.GetRoomModelExtensionsFactory(),
        shared.GetDispatcherFactory(), application, application, shared.GetTimerFactory());
    const auto protocol =
        context->GetProtocolRegistry()->TryGetProtocol(*channelExpress->GetKovraExpress()->GetKovra());
    ASSERT_TRUE(protocol && *protocol);
    const auto reports = std::make_shared<RoomExpressOutcomes<LoopSubscriberPointer>>();
    services_.push_back(factory.CreateRoomService(
        roomService,
        context->GetStreamSelectorStrategyFactory()->CreateStrategy(
            tavrin::express::StreamSelectionStrategy::MostRecent),
        [reports](const RequestStatus& status, const LoopSubscriberPointer& subscriber,
                  const std::shared_ptr<tavrin::kovra::Renderer>&) { reports->Record(status, subscriber); },
        ViewerOptions(), channelExpress, *protocol, std::make_shared<logging::Logger>("Express", boost::none, false)));

    // In the background the loop waits in its first gate: nothing plays, and nothing is said about it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(reports->Count(), 0u);
    application->backgrounded->OnNext(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(reports->Count(), 0u);

    application->backgrounded->OnNext(false);
    const auto report = reports->Wait();
    EXPECT_EQ(report.status, RequestStatus::kNoStreamPlaying);
    EXPECT_FALSE(report.value);
    // The gate has passed for good: going to the background again starts nothing new.
    application->backgrounded->OnNext(true);
    application->backgrounded->OnNext(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(reports->Count(), 1u);
}

TEST_F(ChannelRoomServiceLoopTest, ALoopThatKeepsFailingIsRebuiltAfterADoublingDelay) {
    const auto channelExpress = NewChannelExpress();
    const auto roomExpress = std::dynamic_pointer_cast<api::express::RoomExpress>(channelExpress->GetRoomExpress());
    const std::string alias = UniqueAlias();
    const RoomPointer channel = CreateRoom(roomExpress, alias);
    ASSERT_TRUE(channel);
    // A presenter whose URI carries no token; the viewer has none either, and no admin client makes one, so
    // every subscription fails at once without the stream being flagged.
    roomapi::Member scripted;
    scripted.set_sessionid("presenter-without-token");
    scripted.set_screenname("primary");
    scripted.set_role(roomapi::Presenter);
    scripted.set_state(roomapi::Active);
    scripted.set_lastupdate(NowMilliseconds());
    auto* announced = scripted.add_streams();
    announced->set_type(roomapi::User);
    announced->set_uri("kovra://example.com/stream-without-token");
    announced->set_audiostate(roomapi::TrackEnabled);
    announced->set_videostate(roomapi::TrackEnabled);
    ASSERT_TRUE(backend_->SetScriptedMember(channel->GetRoomId(), scripted));

    const tavrin::test::ExpectedDebugAssertions assertions;
    api::express::JoinChannelOptionsBuilder builder(
        std::make_shared<const media::video::NativeRenderLayerReferenceFactory>());
    api::express::JoinRoomOptionsBuilder join;
    join.WithRoomAlias(alias);
    builder.WithJoinRoomOptions(join.BuildJoinRoomOptions());
    RoomExpressOutcomes<RoomServicePointer> joined;
    const auto reports = std::make_shared<RoomExpressOutcomes<LoopSubscriberPointer>>();
    const auto started = std::chrono::steady_clock::now();
    channelExpress->JoinChannel(
        builder.BuildJoinChannelOptions(),
        [&joined](const RequestStatus& status, const RoomServicePointer& service) { joined.Record(status, service); },
        [reports](const RequestStatus& status, const LoopSubscriberPointer& subscriber,
                  const std::shared_ptr<tavrin::kovra::Renderer>&) { reports->Record(status, subscriber); });
    const auto outcome = joined.Wait();
    ASSERT_EQ(outcome.status, RequestStatus::kOk);
    const auto service = std::dynamic_pointer_cast<api::express::ExpressChannelRoomService>(outcome.value);
    ASSERT_TRUE(service);

    // 1 s, then 2 s, then 4 s between the attempts.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return service->GetLoopRestartDelay() >= std::chrono::seconds(4); },
                                        std::chrono::seconds(10)));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(service->GetLoopRestartDelay(), std::chrono::seconds(4));
    const size_t attempts = assertions.CountContaining("Cannot obtain a subscriber stream token");
    EXPECT_GE(attempts, 3u);
    EXPECT_LE(attempts, 4u);
    EXPECT_FALSE(service->GetCurrentSubscription());
    for (size_t n = 1; n <= reports->Count(); ++n) {
        EXPECT_NE(reports->Wait(n).status, RequestStatus::kOk);
    }
}

TEST_F(ChannelRoomServiceLoopTest, ARegistryHoldsAStreamFromItsInsertionToItsRemoval) {
    const auto context = Context();
    const auto& shared = *context->GetChannelRoomServiceFactory();
    const auto registry = std::make_shared<api::express::IdentifierRegistry>(
        shared.GetTimeProvider(), shared.GetDisposableFactory(), shared.GetEventHandlerFactory(),
        shared.GetObservableFactory(), shared.GetTimerFactory());
    EXPECT_FALSE(registry->Contains("stream-a"));
    EXPECT_TRUE(registry->TryInsert("stream-a"));
    EXPECT_TRUE(registry->Contains("stream-a"));
    EXPECT_FALSE(registry->Contains("stream-b"));
    EXPECT_FALSE(registry->TryInsert("stream-a"));
    EXPECT_TRUE(registry->TryRemove("stream-a"));
    EXPECT_FALSE(registry->Contains("stream-a"));
    EXPECT_TRUE(registry->TryInsert("stream-b"));
    EXPECT_EQ(registry->ClearAll(), 1u);
    EXPECT_FALSE(registry->Contains("stream-b"));
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
