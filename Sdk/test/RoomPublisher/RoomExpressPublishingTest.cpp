/*
 * Publishes into rooms through a RoomExpress built over a real session of the embedded backend,
 * covering the options it refuses and one remote source that goes through. A test calls Start
 * first, which creates both Express objects and waits until they are online. PublishToRoom answers
 * on another thread; the callback made by Publication records status, values and thread in an
 * Answers object, and the test thread blocks on its Wait before checking them. The success test
 * then compares the answer with the room as the backend stores it. TearDown requires both Express
 * objects to be really destroyed.
 */
#include "../Api/Kovra/Session/SessionFixture.h"

#include "Api/Authentication/AdminApi.h"
#include "Api/Authentication/AuthenticationService.h"
#include "Api/Express/ExpressStreamMonitorFactory.h"
#include "Api/Express/KovraExpress.h"
#include "Api/Express/MonitoredExpressSubscriberFactory.h"
#include "Api/Express/PublishRemoteOptionsBuilder.h"
#include "Api/Express/PublishToRoomOptions.h"
#include "Api/Express/RoomExpress.h"
#include "Api/Express/WildcardTokenGeneratorFactory.h"
#include "Api/Room/RoomOptions.h"
#include "Sdk/Express/KovraExpressFactory.h"

#include "Common/Logging/Logger.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "SdkTest/SessionExpressOverSession.h"

#include "RoomHandlers.h"
#include "RoomKnobs.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using RoomExpressStatus = tavrin::common::RequestStatus;

// Compared as a prefix of the recorded thread name, so a suffix after it is accepted.
constexpr const char* kRoomExpressCallbackThread = "RoomExpress-CallbackDispatcher";

// Options of the application's own making.
class RoomExpressForeignOptions : public tavrin::express::PublishToRoomOptions {};

// Room Express over a session Express object of a session of the embedded backend.
class RoomExpressPublishingTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // Default-constructed knobs replace whatever was set on the backend before, so a test does
        // not depend on the one that ran earlier.
        backend_->SetRoomKnobs(testbackend::RoomKnobs());
    }

    void TearDown() override {
        // The weak pointer has to be taken before the reset, since afterwards nothing is left to
        // observe. Another thread may hold the last reference a little longer, hence the wait
        // instead of an immediate check. In a test that never called Start the pointer is empty,
        // counts as expired and passes at once.
        std::weak_ptr<api::express::RoomExpress> weakRoomExpress = roomExpress_;
        roomExpress_.reset();
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weakRoomExpress.expired(); }));
        // Released second because roomExpress_ was constructed over this object. The base fixture
        // is torn down only after both waits.
        std::weak_ptr<api::express::KovraExpress> weak = express_;
        express_.reset();
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weak.expired(); }));
        SessionFixture::TearDown();
    }

    // The Express objects, online; the session id.
    std::string Start() {
        const auto logger = std::make_shared<logging::Logger>("Express", boost::none, false);
        // The result is a local, so its own references end when Start returns; otherwise the
        // expiry checks in TearDown could not succeed.
        const auto made = CreateSessionExpressOverSession(NewSession(), backend_->GetBaseUri(), boost::none, Options(),
                                                          AuthToken(), logger);
        const auto& context = made.context;
        const auto& admin = made.admin;
        express_ = made.express;
        roomExpress_ = std::make_shared<api::express::RoomExpress>(
            express_, context,
            std::make_shared<const api::express::WildcardTokenGeneratorFactory>(
                context->GetTimerFactory(), admin, context->GetObservableFactory(), logger),
            logger);
        Answers online;
        // The callback writes to a local by reference, so Start must not return before the Wait
        // below has seen the answer.
        express_->WaitForOnline([&online] { online.Record(RoomExpressStatus::kOk, "online", nullptr); });
        EXPECT_EQ(online.Wait().status, RoomExpressStatus::kOk);
        return express_->GetKovra()->GetSessionId();
    }

    // The returned callback keeps the bare pointer, so the Answers object must outlive the
    // publication's answer.
    static tavrin::express::RoomExpress::PublishCallback Publication(Answers* answers) {
        return [answers](const RoomExpressStatus& status, const std::shared_ptr<tavrin::room::RoomService>& service,
                         const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher) {
            // The text encodes which values came: stream "stream-7" without a room service gives
            // "stream-7", with one "service stream-7", and neither gives an empty text. The
            // publisher is stored as well, which keeps it alive until the objects are released.
            answers->Record(status, (service ? "service " : "") + (publisher ? publisher->GetStreamId() : ""),
                            publisher);
        };
    }

    std::shared_ptr<api::express::KovraExpress> express_;
    std::shared_ptr<api::express::RoomExpress> roomExpress_;
};

// Options that cannot be published answer 400 on the callback dispatcher, the first failing check's.
TEST_F(RoomExpressPublishingTest, RefusesOptionsItCannotPublish) {
    Start();
    // Gives a row a room id, so that a missing room is not the reason for its refusal.
    const auto withRoom = [] {
        auto options = std::make_shared<api::express::PublishToRoomOptions>();
        options->RoomId = std::string("room-x");
        return options;
    };
    struct Row {
        const char* name;
        // A factory instead of a value: the options are built when the row runs, separately for
        // each call.
        std::function<std::shared_ptr<const tavrin::express::PublishToRoomOptions>()> options;
        bool preview;
    };
    // A row may fail more than one check: the options without a room have nothing to publish
    // either. Since all rows expect the same status, a failure is told apart by its trace name
    // only, and the test does not show which check refused.
    const Row rows[] = {
        {"no options", [] { return nullptr; }, false},
        {"foreign options", [] { return std::make_shared<RoomExpressForeignOptions>(); }, false},
        {"no room", [] { return std::make_shared<api::express::PublishToRoomOptions>(); }, false},
        {"nothing to publish", withRoom, false},
        {"preview without publish options",
         [withRoom] {
             // Remote options are present, though built without a URI or token, while
             // PublishOptions stays unset; the preview call is refused for such options.
             auto options = withRoom();
             api::express::PublishRemoteOptionsBuilder remote;
             options->PublishRemoteOptions = remote.BuildPublishRemoteOptions();
             return options;
         },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const tavrin::test::ExpectedDebugAssertions assertions;
        Answers answers;
        if (row.preview) {
            // The preview form has its own callback type, with the renderer as a fourth value.
            roomExpress_->PublishToRoom(
                row.options(), tavrin::express::RoomExpress::PublishWithPreviewCallback(
                                   [&answers](const RoomExpressStatus& status,
                                              const std::shared_ptr<tavrin::room::RoomService>& service,
                                              const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher,
                                              const std::shared_ptr<tavrin::kovra::Renderer>& renderer) {
                                       // One set value is enough to make the text "values", so the
                                       // shared check for an empty text below proves that service,
                                       // publisher and renderer are all null.
                                       answers.Record(status, service || publisher || renderer ? "values" : "",
                                                      nullptr);
                                   }));
        } else {
            roomExpress_->PublishToRoom(row.options(), Publication(&answers));
        }
        const auto answer = answers.Wait();
        EXPECT_EQ(answer.status, RoomExpressStatus::kBadRequest);
        EXPECT_EQ(answer.text, "");
        // Searching backwards from position 0 can match only at the start: the result is 0 for a
        // name that begins with the prefix and npos for any other.
        EXPECT_EQ(answer.thread.rfind(kRoomExpressCallbackThread, 0), 0u) << answer.thread;
    }
    // Read without waiting: by the time the last refusal is answered, no refused publication may
    // still count as a job.
    EXPECT_EQ(roomExpress_->GetPendingJobCount(), 0u);
}

// A remote source is published into a room by its id: the answer carries the publisher without a room
// service, on the callback dispatcher.
TEST_F(RoomExpressPublishingTest, PublishesARemoteSourceIntoARoom) {
    const std::string sessionId = Start();
    // Process id and time keep the aliases of parallel or repeated runs apart.
    const std::string alias = "room-express-" + std::to_string(getpid()) + "-" + std::to_string(NowMilliseconds());
    Answers created;
    std::string roomId;
    roomExpress_->CreateRoom(
        std::make_shared<api::room::RoomOptions>(std::string("Name"), alias, boost::none,
                                                 tavrin::room::RoomType::MultiPartyChat, boost::none),
        [&created, &roomId](const RoomExpressStatus& status, const std::shared_ptr<const tavrin::room::Room>& room) {
            // The id is stored before the answer is recorded, so the test thread can read it once
            // Wait returns. A null room leaves it empty, which the second assertion below catches.
            if (room) {
                roomId = room->GetRoomId();
            }
            created.Record(status, "", nullptr);
        });
    ASSERT_EQ(created.Wait().status, RoomExpressStatus::kOk);
    ASSERT_FALSE(roomId.empty());

    auto options = std::make_shared<api::express::PublishToRoomOptions>();
    options->RoomId = roomId;
    options->ScreenName = std::string("Remote source");
    options->MemberRole = tavrin::room::MemberRole::Presenter;
    api::express::PublishRemoteOptionsBuilder remote;
    // The token is issued for the session that Start brought online, the one that publishes.
    remote.WithStreamUri("rtmp://media.example.com/live/one").WithStreamToken(StreamToken(sessionId));
    options->PublishRemoteOptions = remote.BuildPublishRemoteOptions();

    Answers answers;
    roomExpress_->PublishToRoom(options, Publication(&answers));
    const auto answer = answers.Wait();
    ASSERT_EQ(answer.status, RoomExpressStatus::kOk);
    // A room service would put "service " in front, so a text that starts with "stream-" proves
    // both that a publisher came and that no service did.
    EXPECT_EQ(answer.text.rfind("stream-", 0), 0u) << "a publisher, no room service: " << answer.text;
    EXPECT_EQ(answer.thread.rfind(kRoomExpressCallbackThread, 0), 0u) << answer.thread;
    EXPECT_GE(CountRequests("kovra.SetupStream"), 1u);
    // The publication's connect options name the room, the screen name and the role: the backend lists the
    // source as a presenter of the room with the stream.
    const auto room = backend_->InspectRoom(roomId);
    ASSERT_TRUE(room);
    // Points into the members of `room`, so it is valid only while that snapshot lives. With
    // several members of this screen name the last one wins; with none it stays null and the
    // assertion reports the member count.
    const ::roomapi::Member* listed = nullptr;
    for (const auto& member : room->members()) {
        listed = member.screenname() == "Remote source" ? &member : listed;
    }
    ASSERT_NE(listed, nullptr) << room->members_size() << " members";
    EXPECT_EQ(listed->role(), ::roomapi::Presenter);
    // Must hold before the first stream is read below; an assertion ends the test here instead of
    // indexing an empty list.
    ASSERT_EQ(listed->streams_size(), 1);
    // Ties the two sides together: the stream listed in the room is the very one whose id the
    // callback delivered.
    EXPECT_EQ(listed->streams(0).uri(), testbackend::RoomHandlers::StreamUri(answer.text));
    // Lets go of the publisher that the Publication callback recorded.
    answers.ReleaseObjects();
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
