/*
 * Runs a media round trip through a room: one session publishes a synthetic camera, another joins,
 * finds the announced stream, subscribes and compares the rendered pictures. Results arrive
 * through callbacks into Answers recorders, and the test waits by pumping the main queue before
 * reading them. The steps depend on each other: the room id feeds both joins, the published stream
 * id goes into the viewer's token, and the announced stream is what gets subscribed to. The
 * members list is shared between the members callback and the test under membersMutex_.
 */
#include "../ChannelExpress/ChannelMediaFixture.h"

#include "Api/Room/RoomOptions.h"
#include "Sdk/Express/RoomExpressFactory.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/Stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

// Room Express objects over sessions of the backend program: a presenter publishes the synthetic camera into a
// plain room, and a viewer of another session subscribes to the member's stream.
class RoomExpressMediaTest : public ChannelMediaFixture {
protected:
    using MemberPointer = std::shared_ptr<tavrin::room::Member>;

    // The inner scope frees the mutex before the base teardown, during which a late members
    // callback could still want it. Clearing first also drops the fixture's references to the
    // members.
    void TearDown() override {
        {
            std::lock_guard<std::mutex> lock(membersMutex_);
            members_.clear();
        }
        ChannelMediaFixture::TearDown();
    }

    // The Room Express object over a new session of the backend program, online; its session id.
    std::shared_ptr<api::express::RoomExpress> NewRoomExpress(std::string* sessionId) {
        // The new object is picked up as the last entry of roomExpresses_, so nothing else may be
        // appended between these two lines.
        NewChannelExpress(sessionId);
        return roomExpresses_.back();
    }

    std::string CreateRoom(const std::shared_ptr<api::express::RoomExpress>& roomExpress) {
        static std::atomic<int> next{0};
        const std::string alias = "media-room-" + std::to_string(getpid()) + "-" + std::to_string(next++) + "-" +
                                  std::to_string(NowMilliseconds());
        Answers created;
        roomExpress->CreateRoom(
            std::make_shared<api::room::RoomOptions>(std::string("Name"), alias, boost::none,
                                                     tavrin::room::RoomType::MultiPartyChat, boost::none),
            [&created](const RequestStatus& status, const std::shared_ptr<const tavrin::room::Room>& room) {
                // A null room is recorded as an empty id, which the test rejects before it goes
                // on.
                created.Record(status, room ? room->GetRoomId() : "", nullptr);
            });
        // The pump comes before Wait so that callbacks queued for the main queue can run on this
        // thread; Wait then finds the answer already there.
        EXPECT_TRUE(PumpMainQueueUntil([&] { return created.Count() > 0; }));
        const auto answer = created.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        return answer.text;
    }

    // The members the viewer's members callback reported last.
    std::vector<MemberPointer> Members() {
        // Returns a copy, so callers can walk the list without holding the mutex while the
        // callback replaces it.
        std::lock_guard<std::mutex> lock(membersMutex_);
        return members_;
    }

    std::mutex membersMutex_;
    std::vector<MemberPointer> members_;
};

TEST_F(RoomExpressMediaTest, AViewerPlaysTheCameraAMemberPublishedIntoTheRoom) {
    std::string presenterId;
    std::string viewerId;
    const auto presenter = NewRoomExpress(&presenterId);
    const auto viewer = NewRoomExpress(&viewerId);
    const std::string roomId = CreateRoom(presenter);
    ASSERT_FALSE(roomId.empty());

    api::express::PublishOptionsBuilder publish(
        std::make_shared<const media::video::NativeRenderLayerReferenceFactory>());
    publish.WithMediaConstraints(SyntheticCapture(false, true))
        .WithStreamToken(MediaStreamToken(helper_, presenterId, ""))
        .WithTags({"camera"});
    auto options = tavrin::express::RoomExpressFactory::CreatePublishToRoomOptionsBuilder();
    options->WithRoomId(roomId).WithScreenName("presenter").WithPublishOptions(publish.BuildPublishOptions());
    Answers published;
    presenter->PublishToRoom(options->BuildPublishToRoomOptions(),
                             tavrin::express::RoomExpress::PublishCallback(
                                 [&published](const RequestStatus& status, const RoomServicePointer& service,
                                              const PublisherPointer& publisher) {
                                     // The service is reduced to a text marker that only shows
                                     // whether it was non-null; the publisher is kept as an object
                                     // because the test needs it later.
                                     published.Record(status, service ? "service" : "", publisher);
                                 }));
    ASSERT_TRUE(PumpMainQueueUntil([&] { return published.Count() > 0; }, std::chrono::seconds(30)));
    const auto outcome = published.Wait();
    ASSERT_EQ(outcome.status, RequestStatus::kOk);
    EXPECT_EQ(outcome.text, "service");
    // The recorder stores objects without their type, so this cast is right only because the
    // callback above recorded a publisher. The null check below can't detect a wrong type.
    const auto publisher = std::static_pointer_cast<tavrin::express::ExpressPublisher>(outcome.object);
    published.ReleaseObjects();
    ASSERT_TRUE(publisher);
    // This id ties the rest together: it is looked for in the announced stream's URI and is part
    // of the viewer's stream token.
    const std::string streamId = publisher->GetStreamId();

    auto join = tavrin::express::RoomExpressFactory::CreateJoinRoomOptionsBuilder();
    join->WithRoomId(roomId).WithScreenName("viewer").WithRole(tavrin::room::MemberRole::Audience);
    Answers joined;
    viewer->JoinRoom(
        join->BuildJoinRoomOptions(),
        [&joined](const RequestStatus& status, const RoomServicePointer& service) {
            joined.Record(status, "", service);
        },
        [this](const std::vector<MemberPointer>& members) {
            std::lock_guard<std::mutex> lock(membersMutex_);
            // Each report replaces the whole list, so members_ reflects the latest state and not a
            // history.
            members_ = members;
        });
    ASSERT_TRUE(PumpMainQueueUntil([&] { return joined.Count() > 0; }));
    ASSERT_EQ(joined.Wait().status, RequestStatus::kOk);

    // The presenter's member announces the stream it publishes.
    std::shared_ptr<const tavrin::room::Stream> announced;
    // Polling is needed because the presenter can be listed before its stream is. The session id
    // check skips other members, such as the viewer itself, and the empty check keeps front()
    // valid.
    ASSERT_TRUE(PumpMainQueueUntil([&] {
        for (const auto& member : Members()) {
            const auto streams = member->GetObservableStreams()->GetValue();
            if (member->GetSessionId() == presenterId && !streams.empty()) {
                announced = streams.front();
            }
        }
        return announced != nullptr;
    }));
    EXPECT_NE(announced->GetStreamUri().find(streamId), std::string::npos) << announced->GetStreamUri();

    auto subscribe = tavrin::express::RoomExpressFactory::CreateSubscribeToMemberStreamOptionsBuilder();
    // The token is made for the viewer's session and the published stream, so it can only be built
    // once publishing has succeeded.
    subscribe->WithStreamToken(MediaStreamToken(helper_, viewerId, streamId));
    Answers subscribed;
    viewer->SubscribeToMemberStream(
        announced, subscribe->BuildSubscribeToMemberStreamOptions(),
        [&subscribed](const RequestStatus& status,
                      const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
                      const std::shared_ptr<tavrin::kovra::Renderer>&) { subscribed.Record(status, "", subscriber); });
    ASSERT_TRUE(PumpMainQueueUntil([&] { return subscribed.Count() > 0; }, std::chrono::seconds(30)));
    const auto subscription = subscribed.Wait();
    ASSERT_EQ(subscription.status, RequestStatus::kOk);
    const auto subscriber = std::static_pointer_cast<tavrin::express::ExpressSubscriber>(subscription.object);
    ASSERT_TRUE(subscriber);

    const auto pictures = RenderPictures(subscriber);
    // Without this check an empty set would pass the ratio below, as 0 >= 0 holds.
    ASSERT_FALSE(pictures.empty());
    const size_t matching = CountCameraPictures(pictures);
    // Asks for at least 95 percent matches in whole numbers, without rounding from a division. Of
    // 40 pictures 38 are enough (3800 >= 3800), while 37 fail (3700 < 3800).
    EXPECT_GE(matching * 100, pictures.size() * 95) << matching << " of " << pictures.size() << " at 30 dB or more";
    // The receiving side stops first, so the subscriber isn't left running on a stream whose
    // publisher has ended.
    subscriber->Stop("ended");
    publisher->Stop("ended");
    subscribed.ReleaseObjects();
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
