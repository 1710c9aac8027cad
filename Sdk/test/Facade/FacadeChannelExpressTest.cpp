/*
 * Drives channel creation and joining end to end through the facade's factories, builders and
 * wrappers, against the backend that the fixture supplies. The test creates a channel, takes the
 * room id from the answer, has a scripted presenter publish under that id, then joins and expects
 * a subscriber with tracks. Answers are expected on a callback thread, so they go into
 * mutex-guarded recorders that the test thread polls. The order matters: the id is known only
 * after creation, and the presenter is announced before the viewer joins.
 */
#include "Sdk/Facade/TavrinChannelExpressFactory.h"
#include "Sdk/Facade/TavrinChannelExpressOptionsBuilder.h"
#include "Sdk/Facade/TavrinChannelExpressWrapper.h"
#include "Sdk/Facade/TavrinChannelOptionsBuilder.h"
#include "Sdk/Facade/TavrinExpressSubscriberWrapper.h"
#include "Sdk/Facade/TavrinImmutableRoomWrapper.h"
#include "Sdk/Facade/TavrinJoinChannelOptionsBuilder.h"
#include "Sdk/Facade/TavrinJoinRoomOptionsBuilder.h"
#include "Sdk/Facade/TavrinKovraExpressFactory.h"
#include "Sdk/Facade/TavrinKovraExpressOptionsBuilder.h"
#include "Sdk/Facade/TavrinRendererWrapper.h"
#include "Sdk/Facade/TavrinRoomExpressFactory.h"
#include "Sdk/Facade/TavrinRoomExpressOptionsBuilder.h"
#include "Sdk/Facade/TavrinRoomExpressWrapper.h"
#include "Sdk/Facade/TavrinRoomServiceFactory.h"
#include "Sdk/Facade/TavrinRoomServiceWrapper.h"

#include "../RoomExpress/RoomExpressFixture.h"
#include "Api/Express/KovraStreamUri.h"
#include "Api/Express/PublishRemoteOptionsBuilder.h"
#include "Common/Threading/Thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace facade {
namespace {

constexpr const char* kFacadeChannelSourceUri = "rtmp://media.example.com/live/channel";
// Searched for with find, not compared for equality, so a recorded thread name with more text
// around it still matches.
constexpr const char* kFacadeChannelCallbackThread = "ChannelExpress-CallbackDispatcher";

// What a facade function received, in order, with the thread of each call.
template <typename Handle>
class FacadeChannelAnswers {
public:
    // Must run on the thread that delivers the answer, because the thread name is taken from the
    // current thread. The three vectors grow under one lock, so the same index describes the same
    // call in each of them until Clear.
    void Record(TavrinRequestStatus status, std::shared_ptr<Handle> handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        statuses_.push_back(status);
        handles_.push_back(std::move(handle));
        threads_.push_back(threading::Thread::GetThreadNameWithId(std::this_thread::get_id()));
    }
    // Polls until at least count answers have arrived or 25 seconds have passed. The lock is taken
    // anew for each check, so Record can get in between two polls.
    bool WaitFor(size_t count) {
        return tavrin::test::WaitUntil(
            [&] {
                std::lock_guard<std::mutex> lock(mutex_);
                // Counts statuses_, which Clear leaves alone, and uses >= so that an extra answer
                // between two polls does not make the wait miss its target.
                return statuses_.size() >= count;
            },
            std::chrono::seconds(25));
    }
    // at() throws std::out_of_range for an answer that has not arrived, so a successful
    // WaitFor(index + 1) comes first.
    TavrinRequestStatus Status(size_t index) {
        std::lock_guard<std::mutex> lock(mutex_);
        return statuses_.at(index);
    }
    // Returns a copy of the pointer, so the caller shares ownership and the handle survives a
    // later Clear.
    std::shared_ptr<Handle> HandleAt(size_t index) {
        std::lock_guard<std::mutex> lock(mutex_);
        return handles_.at(index);
    }
    std::string Thread(size_t index) {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_.at(index);
    }
    // Drops the recorder's references but keeps statuses and thread names. After one answer and a
    // Clear, WaitFor(1) still succeeds while HandleAt(0) throws.
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        handles_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<TavrinRequestStatus> statuses_;
    std::vector<std::shared_ptr<Handle>> handles_;
    std::vector<std::string> threads_;
};

// A viewer that creates and joins a channel of the embedded backend through the public interface only,
// while a scripted presenter publishes into it.
class FacadeChannelExpressTest : public sdk::test::RoomExpressFixture {
protected:
    // Checks that nothing still owns a channel object once the test body, with its local wrappers,
    // has ended. It waits for the expiry instead of testing once, so that work still in flight can
    // let go of its reference.
    void TearDown() override {
        for (auto& channelExpress : channelExpresses_) {
            std::weak_ptr<express::ChannelExpress> weak = channelExpress;
            // Resets the vector's own element, which is why the loop takes it by reference; with a
            // copy, the vector would keep the object alive and the wait would run out.
            channelExpress.reset();
            EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weak.expired(); }));
        }
        channelExpresses_.clear();
        RoomExpressFixture::TearDown();
    }

    // A presenter of the channel: a publication of the backend's remote source, announced by a scripted
    // member of the room with the viewer's token for the stream.
    std::shared_ptr<express::ExpressPublisher> AddPresenter(const std::string& roomId,
                                                            const std::string& viewerSession) {
        // The presenter gets its own RoomExpress, so its publish token is made for a different
        // session from the viewer's.
        const auto publisherExpress = NewRoomExpress();
        sdk::api::express::PublishRemoteOptionsBuilder remote;
        remote.WithStreamUri(kFacadeChannelSourceUri)
            .WithTags({"channelId:" + roomId})
            .WithStreamToken(StreamToken(SessionIdOf(publisherExpress)));
        // The callback fills this local by reference, so Wait has to come before the function
        // returns.
        sdk::test::RoomExpressOutcomes<std::shared_ptr<express::ExpressPublisher>> published;
        publisherExpress->GetKovraExpress()->PublishRemote(
            remote.BuildPublishRemoteOptions(),
            [&published](const common::RequestStatus& status,
                         const std::shared_ptr<express::ExpressPublisher>& publisher) {
                published.Record(status, publisher);
            });
        const auto publisher = published.Wait().value;
        if (!publisher) {
            return nullptr;
        }
        roomapi::Member scripted;
        scripted.set_sessionid("presenter-primary");
        scripted.set_screenname("primary");
        scripted.set_role(roomapi::Presenter);
        scripted.set_state(roomapi::Active);
        scripted.set_lastupdate(NowMilliseconds());
        auto* announced = scripted.add_streams();
        announced->set_type(roomapi::User);
        sdk::api::express::KovraStreamUri::Parameters parameters;
        // This token names both the viewer's session and the stream, whose id is known only now
        // that publishing has succeeded. The publish token above could name only a session.
        parameters[sdk::api::express::KovraStreamUriParameter::kStreamToken] =
            StreamToken(viewerSession, publisher->GetStreamId());
        announced->set_uri(sdk::api::express::KovraStreamUri(publisher->GetStreamId(), parameters).ToUri().GetText());
        announced->set_audiostate(roomapi::TrackEnabled);
        announced->set_videostate(roomapi::TrackEnabled);
        // EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(backend_->SetScriptedMember(roomId, scripted));
        return publisher;
    }

    // A test adds each core object it creates here; TearDown checks only those for release.
    std::vector<std::shared_ptr<express::ChannelExpress>> channelExpresses_;
};

TEST_F(FacadeChannelExpressTest, AViewerCreatesAndJoinsAChannelAndHearsOfItsStreamThroughThePublicInterface) {
    const auto roomExpressCore = NewRoomExpress();
    // Options of a Room Express object other than the one given, which the Channel Express object does not use.
    const auto sessionOptions =
        TavrinKovraExpressFactory::createKovraExpressOptionsBuilder()->buildKovraExpressOptions();
    const auto roomOptions =
        TavrinRoomExpressFactory::createRoomExpressOptionsBuilder()->withKovraExpressOptions(sessionOptions);
    const auto options = TavrinChannelExpressFactory::createChannelExpressOptionsBuilder()
                             ->withRoomExpressOptions(roomOptions->buildRoomExpressOptions())
                             ->buildChannelExpressOptions();
    const auto channelExpress = TavrinChannelExpressFactory::createChannelExpress(
        options, std::make_shared<TavrinRoomExpressWrapper>(roomExpressCore));
    // Stored before the first ASSERT, so that TearDown checks the release even when the test
    // returns early.
    channelExpresses_.push_back(*channelExpress->channelExpress());
    // Pointer equality shows that the object passed in is used, not one built from roomOptions.
    EXPECT_EQ(*channelExpress->roomExpress()->roomExpress(), roomExpressCore);
    EXPECT_EQ(*channelExpress->kovraExpress()->kovraExpress(), roomExpressCore->GetKovraExpress());

    auto channelOptions = TavrinRoomServiceFactory::createChannelOptionsBuilder();
    channelOptions->withName(std::string("Channel"))->withAlias(UniqueAlias());
    FacadeChannelAnswers<TavrinImmutableRoomWrapper> created;
    channelExpress->createChannel(
        channelOptions->buildChannelOptions(),
        [&created](TavrinRequestStatus status, const std::shared_ptr<TavrinImmutableRoomWrapper>& room) {
            created.Record(status, room);
        });
    ASSERT_TRUE(created.WaitFor(1));
    ASSERT_EQ(created.Status(0), TavrinRequestStatus::Ok);
    EXPECT_NE(created.Thread(0).find(kFacadeChannelCallbackThread), std::string::npos) << created.Thread(0);
    const auto channel = created.HandleAt(0);
    ASSERT_NE(channel, nullptr);
    const TavrinString channelId = channel->getRoomId();
    // The pointer-like string is tested before it is dereferenced, since both the presenter and
    // the join need a real id.
    ASSERT_TRUE(channelId && !channelId->empty());

    const auto presenter = AddPresenter(*channelId, SessionIdOf(roomExpressCore));
    ASSERT_NE(presenter, nullptr);

    auto joinRoom = TavrinRoomExpressFactory::createJoinRoomOptionsBuilder();
    joinRoom->withRoomId(channelId);
    auto join = TavrinChannelExpressFactory::createJoinChannelOptionsBuilder();
    join->withJoinRoomOptions(joinRoom->buildJoinRoomOptions())
        ->withStreamSelectionStrategy(TavrinStreamSelectionStrategy::HighAvailability);
    FacadeChannelAnswers<TavrinRoomServiceWrapper> joined;
    // Captured by value in the subscriber callback, so the recorder lives as long as that
    // callback, even past the test body.
    const auto subscribed = std::make_shared<FacadeChannelAnswers<TavrinExpressSubscriberWrapper>>();
    channelExpress->joinChannel(
        join->buildJoinChannelOptions(),
        [&joined](TavrinRequestStatus status, const std::shared_ptr<TavrinRoomServiceWrapper>& service) {
            joined.Record(status, service);
        },
        [subscribed](TavrinRequestStatus status, const std::shared_ptr<TavrinExpressSubscriberWrapper>& subscriber,
                     const std::shared_ptr<TavrinRendererWrapper>&) { subscribed->Record(status, subscriber); });
    ASSERT_TRUE(joined.WaitFor(1));
    ASSERT_EQ(joined.Status(0), TavrinRequestStatus::Ok);
    ASSERT_NE(joined.HandleAt(0), nullptr);
    EXPECT_NE(joined.Thread(0).find(kFacadeChannelCallbackThread), std::string::npos) << joined.Thread(0);

    // Joining and subscribing report through separate callbacks, so each has its own wait and no
    // order between them is assumed.
    ASSERT_TRUE(subscribed->WaitFor(1));
    EXPECT_EQ(subscribed->Status(0), TavrinRequestStatus::Ok);
    const auto subscriber = subscribed->HandleAt(0);
    ASSERT_NE(subscriber, nullptr);
    EXPECT_FALSE(subscriber->getTracks().empty());
    // The callback co-owns this recorder, so a subscriber left in it could outlive the test body
    // and delay the release that TearDown waits for.
    subscribed->Clear();
    joined.Clear();
}

}  // namespace
}  // namespace facade
}  // namespace tavrin
