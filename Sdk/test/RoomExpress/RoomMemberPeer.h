/*
 * Runs a room member that another process controls through text lines. A detached thread queues
 * the input, while the main loop pumps the main queue, handles at most one command a round and
 * then lets Progress advance the subscription and the picture comparison. SDK callbacks leave
 * their results in fields guarded by one mutex, where later commands and Progress pick them up.
 * Stopping goes in the reverse order of construction: media, room state, the room object, the
 * express object and last the session.
 */
#pragma once

#include "Api/Authentication/AdminApi.h"
#include "Api/Authentication/AuthenticationService.h"
#include "Api/Express/ExpressStreamMonitorFactory.h"
#include "Api/Express/KovraExpress.h"
#include "Api/Express/MonitoredExpressSubscriberFactory.h"
#include "Api/Express/RoomExpress.h"
#include "Api/Express/WildcardTokenGeneratorFactory.h"
#include "Api/Room/RoomOptions.h"
#include "Sdk/Chat/ChatMessage.h"
#include "Sdk/Chat/RoomChatService.h"
#include "Sdk/Chat/RoomChatServiceFactory.h"
#include "Sdk/Express/ExpressPublisher.h"
#include "Sdk/Express/ExpressSubscriber.h"
#include "Sdk/Express/KovraExpressFactory.h"
#include "Sdk/Express/RoomExpressFactory.h"
#include "Sdk/Kovra/DeviceCapability.h"
#include "Sdk/Kovra/DeviceConstraint.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/RendererOptions.h"
#include "Sdk/Kovra/UserMediaOptions.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/Room.h"
#include "Sdk/Room/RoomService.h"
#include "Sdk/Room/Stream.h"

#include "../Api/Kovra/Session/PictureMatching.h"
#include "../Api/Kovra/Session/SessionFixture.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/MemoryLogSink.h"
#include "Common/Logging/MostRecentByLevelLogEntryStoreStrategy.h"
#include "Common/Threading/Apple/MainQueue.h"
#include "SdkTest/SessionExpressOverSession.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// One room member in a process of its own: a Room Express object over a session of the backend named by
// TAVRIN_ROOM_MEMBER_BASE_URI, authenticated with TAVRIN_ROOM_MEMBER_AUTH_TOKEN. Reads one command a line
// from standard input and answers with lines that start with "MEMBER ":
//   (at start)                    SESSION <session id>
//   CREATE <alias>                CREATED <status>
//   JOIN <alias> <screen name>    JOINED <status>, then MEMBERS <session id>,... on every member list
//   PUBLISH <stream token>        PUBLISHED <status> <stream id>  (synthetic camera into the joined room)
//   SUBSCRIBE <session> <token>   FRAMES <matching> <received>     (the member's first stream, rendered)
//   STOP                          STOPPED, once its publications and subscription are stopped
//   SEND <text>                   SENT <status>
//   MESSAGES                      MESSAGES <message id>=<text> ...
//   QUIT                          ends the member, then the process.
class RoomMemberPeer {
public:
    // Its presence alone marks the process as a member, so it must not be set in the process that
    // controls the members.
    static constexpr const char* kBaseUriVariable = "TAVRIN_ROOM_MEMBER_BASE_URI";
    static constexpr const char* kAuthTokenVariable = "TAVRIN_ROOM_MEMBER_AUTH_TOKEN";
    // Used both to construct the recorder and as the count at which the comparison starts, so the
    // two cannot drift apart.
    static constexpr size_t kPicturesToCompare = 30;

    // True when the process was started as a member.
    static bool IsMemberProcess() { return std::getenv(kBaseUriVariable) != nullptr; }

    // Serves commands until QUIT or the end of the input.
    void Run() {
        // Comes before the reader, so the session objects exist by the time the first command is
        // handled. Input that arrives earlier simply waits in the stream.
        Start();
        // The reader may outlive the member: it blocks on the input until the process ends.
        const auto commands = commands_;
        // Captures the shared queue and not this, so the thread never touches the member's own
        // fields.
        std::thread input([commands] {
            std::string line;
            while (std::getline(std::cin, line)) {
                std::lock_guard<std::mutex> lock(commands->mutex);
                commands->lines.push_back(line);
            }
            // The end of the input counts as QUIT, so a controlling process that closes its end or
            // dies also ends the member.
            std::lock_guard<std::mutex> lock(commands->mutex);
            commands->lines.push_back("QUIT");
        });
        input.detach();
        for (bool running = true; running;) {
            // Work posted to the main queue runs during these 10 ms. The loop must keep returning
            // here, so a command handler should not block.
            threading::apple::MainQueue::Instance().RunFor(std::chrono::milliseconds(10));
            std::string command;
            {
                // Held only while one line is taken, so the reader can go on queueing while a
                // command runs.
                std::lock_guard<std::mutex> lock(commands->mutex);
                if (!commands->lines.empty()) {
                    command = commands->lines.front();
                    commands->lines.pop_front();
                }
            }
            // Empty means either that nothing was waiting or that a blank line came in. Both are
            // passed over.
            if (!command.empty()) {
                running = Handle(command);
            }
            // Runs in each round, with or without a command, because streams and pictures arrive
            // independently of the input.
            Progress();
        }
        Stop();
    }

private:
    using RequestStatus = tavrin::common::RequestStatus;

    // Lines can come from the main loop and from SDK callbacks, so one mutex shared by all callers
    // keeps them whole. std::endl flushes, without which the reading process could wait on a line
    // held in the buffer.
    static void Say(const std::string& line) {
        static std::mutex outputMutex;
        std::lock_guard<std::mutex> lock(outputMutex);
        std::cout << "MEMBER " << line << std::endl;
    }

    // Success reads "ok" and anything else carries the number of the enum value: a status with the
    // value 7 reads "status-7".
    static std::string StatusText(RequestStatus status) {
        return status == RequestStatus::kOk ? "ok" : "status-" + std::to_string(static_cast<int>(status));
    }

    // Builds the session, the express object over it and the room object over that, then announces
    // the session once it is online. The base URI variable must be set, since a string cannot be
    // made from a null pointer; IsMemberProcess is the check for that.
    void Start() {
        const std::string baseUri = std::getenv(kBaseUriVariable);
        const char* authToken = std::getenv(kAuthTokenVariable);
        const auto disposables = std::make_shared<const disposable::DisposableFactory>();
        const auto utilities = std::make_shared<observable::ObservableUtilities>(disposables);
        const auto observables = std::make_shared<observable::ObservableFactory>(utilities, disposables);
        // Local copies of the shared pointers let the services lambda below own what it uses
        // without capturing this.
        const auto lifeCycle = lifeCycle_;
        const auto permissions = permissions_;
        const auto memoryLog = memoryLog_;
        session_ = std::make_shared<api::kovra::KovraServer>(
            system::Uri(baseUri), api::SdkContextProvider::instance_, observables,
            std::make_shared<const api::common::ObservablePropertyFactory>(observables),
            [lifeCycle, permissions, memoryLog](const std::shared_ptr<api::kovra::ISdkContext>& context) {
                // Starts from the context's regular services and replaces just three, so the
                // others stay as they are outside tests.
                auto services = api::kovra::KovraSessionServices::ForContext(context);
                services.applicationStatusChangeNotifier = lifeCycle;
                services.appPermissions = permissions;
                services.memoryLogSink = memoryLog;
                return services;
            });
        tavrin::kovra::KovraInitializeOptions options;
        options.EnableProcessTerminationSignalHandling = false;
        options.ConfigureLogging = false;
        const auto logger = std::make_shared<logging::Logger>("Member", boost::none, false);
        // The token may be missing from the environment, and the check keeps a null pointer out of
        // the string constructor.
        const auto made = CreateSessionExpressOverSession(session_, baseUri, boost::none, options,
                                                          std::string(authToken == nullptr ? "" : authToken), logger);
        // References into the local result, good only until Start returns. What has to live longer
        // is copied into members.
        const auto& context = made.context;
        const auto& admin = made.admin;
        express_ = made.express;
        const auto tokens = std::make_shared<const api::express::WildcardTokenGeneratorFactory>(
            context->GetTimerFactory(), admin, context->GetObservableFactory(), logger);
        roomExpress_ = std::make_shared<api::express::RoomExpress>(express_, context, tokens, logger);
        // The callback may run long after Start has returned, so it holds its own pointer. The
        // SESSION line is the sign that the member is online.
        const auto kovra = express_;
        express_->WaitForOnline([kovra] { Say("SESSION " + kovra->GetKovra()->GetSessionId()); });
    }

    // Handles one command; false once asked to end.
    bool Handle(const std::string& command) {
        // Words are split at whitespace, so each argument is a single word: "SEND hi there" sends
        // "hi". An unknown verb is ignored without an answer, and the loop goes on.
        std::istringstream words(command);
        std::string verb;
        words >> verb;
        if (verb == "CREATE") {
            std::string alias;
            words >> alias;
            // The answer is written by the callback, so the controlling process should wait for
            // CREATED before it relies on the room.
            roomExpress_->CreateRoom(
                std::make_shared<api::room::RoomOptions>(std::string("Name"), alias, boost::none,
                                                         tavrin::room::RoomType::MultiPartyChat, boost::none),
                [](const RequestStatus& status, const std::shared_ptr<const tavrin::room::Room>&) {
                    Say("CREATED " + StatusText(status));
                });
        } else if (verb == "JOIN") {
            std::string alias;
            // The screen name is kept in a member because a later PUBLISH announces the stream
            // under the same name.
            words >> alias >> screenName_;
            Join(alias);
        } else if (verb == "PUBLISH") {
            std::string token;
            words >> token;
            Publish(token);
        } else if (verb == "SUBSCRIBE") {
            // Only notes whom to watch. The member may not be listed yet or may have no stream, so
            // Progress keeps looking, and the answer is a later FRAMES line.
            std::lock_guard<std::mutex> lock(mutex_);
            words >> subscribeTo_ >> subscribeToken_;
        } else if (verb == "STOP") {
            StopMedia();
            Say("STOPPED");
        } else if (verb == "SEND") {
            std::string text;
            words >> text;
            // Null until a JOIN has succeeded. In that case SEND still answers, with "SENT
            // no-chat", so the controlling process is not left waiting.
            const auto chat = Chat();
            if (chat) {
                chat->SendMessageToRoom(
                    text, [](RequestStatus status, const std::string&) { Say("SENT " + StatusText(status)); });
            } else {
                Say("SENT no-chat");
            }
        } else if (verb == "MESSAGES") {
            std::string listed = "MESSAGES";
            const auto chat = Chat();
            if (chat) {
                // Two messages give a line such as "MESSAGES m1=hello m2=bye". Without a chat or
                // any messages the line is the bare word.
                for (const auto& message : chat->GetObservableChatMessages()->GetValue()) {
                    listed += " " + message->GetMessageId() + "=" + message->GetObservableMessage()->GetValue();
                }
            }
            Say(listed);
        } else if (verb == "QUIT") {
            return false;
        }
        return true;
    }

    // Hands out a copy of the pointer, so the caller can use the service after the lock is
    // released, even if the field is cleared meanwhile.
    std::shared_ptr<tavrin::chat::RoomChatService> Chat() {
        std::lock_guard<std::mutex> lock(mutex_);
        return chat_;
    }

    void Join(const std::string& alias) {
        // Joins by alias as a participant. Two callbacks follow: one for the outcome, and one that
        // is called with member lists.
        auto builder = tavrin::express::RoomExpressFactory::CreateJoinRoomOptionsBuilder();
        builder->WithRoomAlias(alias).WithScreenName(screenName_).WithRole(tavrin::room::MemberRole::Participant);
        roomExpress_->JoinRoom(
            builder->BuildJoinRoomOptions(),
            [this](const RequestStatus& status, const std::shared_ptr<tavrin::room::RoomService>& roomService) {
                if (status == RequestStatus::kOk && roomService) {
                    // Created before the lock is taken, so that no chat code runs while mutex_ is
                    // held. The mutex is not recursive, and a callback locking it again on the
                    // same thread would hang.
                    auto chat =
                        tavrin::chat::RoomChatServiceFactory::CreateRoomChatService(roomService, 100, {"text/plain"});
                    std::lock_guard<std::mutex> lock(mutex_);
                    roomService_ = roomService;
                    chat_ = std::move(chat);
                }
                // Said after the service and chat are stored, so a command sent in reply to
                // "JOINED ok" finds both.
                Say("JOINED " + StatusText(status));
            },
            [this](const std::vector<std::shared_ptr<tavrin::room::Member>>& members) {
                std::string listed = "MEMBERS ";
                // Commas go between ids only: two members give "MEMBERS a,b".
                for (size_t index = 0; index < members.size(); ++index) {
                    listed += (index == 0 ? "" : ",") + members[index]->GetSessionId();
                }
                {
                    // The new list replaces the old one before the line is written, so whoever
                    // reads MEMBERS can count on Progress seeing the same list.
                    std::lock_guard<std::mutex> lock(mutex_);
                    members_ = members;
                }
                Say(listed);
            });
    }

    void Publish(const std::string& token) {
        std::shared_ptr<tavrin::room::RoomService> roomService;
        {
            // Copied under the lock and used without it, because the join callback may write the
            // field on another thread.
            std::lock_guard<std::mutex> lock(mutex_);
            roomService = roomService_;
        }
        // A missing service and a service without an active room both end in "PUBLISHED no-room".
        const auto room = roomService ? roomService->GetObservableActiveRoom()->GetValue() : nullptr;
        if (!room) {
            Say("PUBLISHED no-room");
            return;
        }
        tavrin::kovra::UserMediaOptions media;
        // Video only. The exact device constraint names the synthetic camera, so no other camera
        // can be picked and the pictures can be compared with known ones.
        media.audio.enabled = false;
        media.video.enabled = true;
        media.video.capabilityConstraints[tavrin::kovra::DeviceCapability::DeviceId] = {
            tavrin::kovra::DeviceConstraint(tavrin::kovra::ConstraintType::Exact, "Synthetic#syntheticVideo")};
        auto publish = tavrin::express::KovraExpressFactory::CreatePublishOptionsBuilder();
        publish->WithMediaConstraints(media).WithStreamToken(token);
        auto builder = tavrin::express::RoomExpressFactory::CreatePublishToRoomOptionsBuilder();
        // The room is addressed by the id of the active room, so PUBLISH works only after a
        // successful JOIN.
        builder->WithRoomId(room->GetRoomId())
            .WithStreamType(tavrin::room::StreamType::User)
            .WithMemberRole(tavrin::room::MemberRole::Participant)
            .WithScreenName(screenName_)
            .WithPublishOptions(publish->BuildPublishOptions());
        roomExpress_->PublishToRoom(
            builder->BuildPublishToRoomOptions(),
            tavrin::express::RoomExpress::PublishCallback(
                [this](const RequestStatus& status, const std::shared_ptr<tavrin::room::RoomService>&,
                       const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher) {
                    {
                        // Stored even when the publication failed and the pointer is null, which
                        // is why StopMedia checks each entry. Storing comes before the line below,
                        // so a STOP sent in reply to PUBLISHED reaches this publisher.
                        std::lock_guard<std::mutex> lock(mutex_);
                        publishers_.push_back(publisher);
                    }
                    Say("PUBLISHED " + StatusText(status) + " " + (publisher ? publisher->GetStreamId() : ""));
                }));
    }

    // Subscribes once the member to watch lists a stream, and compares its pictures once enough came.
    void Progress() {
        // Each call moves on whatever is ready: find the stream, compare the pictures, create the
        // renderer. Nothing here waits, so the steps spread over several rounds of the main loop.
        std::shared_ptr<const tavrin::room::Stream> stream;
        std::string token;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!subscribeTo_.empty() && !subscribing_) {
                for (const auto& member : members_) {
                    const auto streams = member->GetObservableStreams()->GetValue();
                    // Takes the first stream of the member with the wanted session id. A member
                    // without streams is passed over and tried again in the next round.
                    if (member->GetSessionId() == subscribeTo_ && !streams.empty()) {
                        stream = streams.front();
                    }
                }
                // Set only once a stream was found, so the search repeats until then and stops for
                // good afterwards. This keeps later rounds from subscribing again.
                subscribing_ = stream != nullptr;
                token = subscribeToken_;
            }
        }
        // Called after the lock is released, because the subscription's callback takes the same
        // mutex and would hang if it ran at once.
        if (stream) {
            Subscribe(stream, token);
        }
        // The renderer is stopped but not reset: a null renderer_ would make the block below
        // create another one for the same subscriber.
        if (renderer_ && !compared_ && recorder_.Count() >= kPicturesToCompare) {
            compared_ = true;
            renderer_->Stop();
            Say("FRAMES " + Compare(recorder_.Pictures()));
        }
        std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            subscriber = subscriber_;
        }
        if (subscriber && !renderer_) {
            tavrin::kovra::RendererOptions devices;
            // Only the pictures matter here, so the renderer is asked for a null audio device and
            // needs no real one.
            devices.useNullAudioDevice = true;
            renderer_ = subscriber->CreateRenderer(devices);
            // The surface itself is of no interest, hence the empty callback. The pictures reach
            // the recorder through the frame callback below.
            renderer_->SetRenderSurfaceReadyCallback(
                [](const std::shared_ptr<tavrin::kovra::Renderer>&, const void*) {});
            // There is a first track, because Subscribe stores a subscriber only if its list of
            // video tracks is not empty.
            renderer_->SetFrameReadyCallback(subscriber->GetVideoTracks().front(), recorder_.Callback());
            // After a failed start renderer_ stays set, so the failure is reported once and not
            // retried in each round.
            if (renderer_->Start() != tavrin::kovra::RendererStartStatus::Ok) {
                Say("FRAMES renderer-not-started");
            }
        }
    }

    void Subscribe(const std::shared_ptr<const tavrin::room::Stream>& stream, const std::string& token) {
        auto builder = tavrin::express::RoomExpressFactory::CreateSubscribeToMemberStreamOptionsBuilder();
        builder->WithStreamToken(token);
        // The last callback argument, a renderer, is ignored, because Progress creates its own
        // with the recorder attached.
        roomExpress_->SubscribeToMemberStream(
            stream, builder->BuildSubscribeToMemberStreamOptions(),
            [this](const RequestStatus& status, const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
                   const std::shared_ptr<tavrin::kovra::Renderer>&) {
                // A subscription without a video track counts as unusable even when its status is
                // fine, and then reads "FRAMES subscription-ok". Either way the subscriber is not
                // stored, so no renderer is made.
                if (status != RequestStatus::kOk || !subscriber || subscriber->GetVideoTracks().empty()) {
                    Say("FRAMES subscription-" + StatusText(status));
                    return;
                }
                // Only stores the subscriber and leaves the renderer to Progress, since this
                // callback need not run on the main thread.
                std::lock_guard<std::mutex> lock(mutex_);
                subscriber_ = subscriber;
            });
    }

    // "<matching> <received>": pictures within 30 dB of the synthetic camera's, in its order, a second of
    // skipped source frames allowed between two.
    static std::string Compare(const std::vector<PictureRecorder::Picture>& pictures) {
        // With 28 of 30 recorded pictures matching, the result is "28 30".
        return std::to_string(CountCameraPictures(pictures)) + " " + std::to_string(pictures.size());
    }

    // Serves both the STOP command and the final Stop. A second call finds nothing left to stop,
    // so QUIT after STOP does no harm.
    void StopMedia() {
        // The renderer goes before the subscriber it was created from, so it no longer draws on a
        // subscription that is ending.
        if (renderer_) {
            renderer_->Stop();
            renderer_.reset();
        }
        std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber;
        std::vector<std::shared_ptr<tavrin::express::ExpressPublisher>> publishers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Swapping empties the fields under the lock, and the Stop calls then run without it,
            // so callbacks they trigger can still take the mutex.
            subscriber.swap(subscriber_);
            publishers.swap(publishers_);
            // Without a name to look for, Progress starts no new subscription after this.
            subscribeTo_.clear();
        }
        if (subscriber) {
            subscriber->Stop("ended");
        }
        for (const auto& publisher : publishers) {
            if (publisher) {
                publisher->Stop("ended");
            }
        }
    }

    // Releases everything, and waits for the context to go.
    void Stop() {
        // Media first, while the room and express objects behind it still exist.
        StopMedia();
        {
            // These objects came from the room object, so they are let go before the wait for it
            // to disappear.
            std::lock_guard<std::mutex> lock(mutex_);
            members_.clear();
            chat_.reset();
            roomService_.reset();
        }
        // The weak pointer shows when the last owner is gone. Dropping the member's own pointer
        // may not be enough, as pending callbacks can hold others for a while.
        std::weak_ptr<api::express::RoomExpress> weakRoomExpress = roomExpress_;
        roomExpress_.reset();
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weakRoomExpress.expired(); }));
        // Only now can this wait succeed, because the room object was built with a pointer to the
        // express object and had to go first.
        std::weak_ptr<api::express::KovraExpress> weakExpress = express_;
        express_.reset();
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weakExpress.expired(); }));
        // The session is shut down after everything built over it has gone. The wait below then
        // confirms that no SDK context is left, and a leaked reference fails the expectation.
        session_->Shutdown();
        session_.reset();
        EXPECT_TRUE(tavrin::test::WaitUntil([] { return api::SdkContext::GetLiveContextCount() == 0; }));
    }

    // Made with the member and shared with the session's services, as are the permissions and the
    // log sink. They must exist before Start copies them into the lambda.
    const std::shared_ptr<LifeCycle> lifeCycle_ = std::make_shared<LifeCycle>();
    const std::shared_ptr<Permissions> permissions_ = std::make_shared<Permissions>();
    const std::shared_ptr<logging::MemoryLogSink> memoryLog_ = std::make_shared<logging::MemoryLogSink>(
        std::make_shared<logging::MostRecentByLevelLogEntryStoreStrategy>(500));
    std::shared_ptr<api::kovra::KovraServer> session_;
    std::shared_ptr<api::express::KovraExpress> express_;
    std::shared_ptr<api::express::RoomExpress> roomExpress_;
    // Written and read only while a command is handled, which happens on the main loop, so it
    // needs no lock.
    std::string screenName_;

    // Carries a mutex of its own, so queueing input never waits for the member's state. It is
    // shared because the detached reader keeps using it.
    struct Commands {
        std::mutex mutex;
        std::deque<std::string> lines;
    };
    const std::shared_ptr<Commands> commands_ = std::make_shared<Commands>();

    // Guards the fields from here down to subscriber_, which SDK callbacks and the main loop
    // share. Hold it just to copy or swap them, and call into the SDK after releasing it.
    std::mutex mutex_;
    std::shared_ptr<tavrin::room::RoomService> roomService_;
    std::shared_ptr<tavrin::chat::RoomChatService> chat_;
    std::vector<std::shared_ptr<tavrin::room::Member>> members_;
    std::vector<std::shared_ptr<tavrin::express::ExpressPublisher>> publishers_;
    std::string subscribeTo_;
    std::string subscribeToken_;
    // Never cleared, not even by STOP, so a member process subscribes to one stream in its
    // lifetime.
    bool subscribing_ = false;
    std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber_;

    // Touched on the main thread only.
    std::shared_ptr<tavrin::kovra::Renderer> renderer_;
    PictureRecorder recorder_{kPicturesToCompare};
    // Keeps the comparison to a single FRAMES line, since the recorder's count stays at the
    // threshold in later rounds.
    bool compared_ = false;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
