/*
 * Runs channel joins, creation and publishing against the test backend and checks what the
 * callbacks report and which requests arrive there. A join has two callbacks: one gives the room
 * service, the other gives the outcome of playing a stream and may run several times, so outcomes
 * are numbered from 1 and Wait(n) reads the nth. A presenter is a remote publication plus a
 * scripted room member that announces it. The backend is shared by the tests, so request counts
 * are compared with a baseline taken before the action, and injected set-up failures are switched
 * off afterwards.
 */
#include "Api/Express/ChannelExpress.h"
#include "Api/Express/ExpressChannelRoomService.h"
#include "Api/Express/JoinChannelOptionsBuilder.h"
#include "Api/Express/JoinRoomOptionsBuilder.h"
#include "Api/Express/KovraStreamUri.h"
#include "Api/Express/PublishRemoteOptionsBuilder.h"
#include "Api/Express/PublishToChannelOptionsBuilder.h"
#include "Api/Room/ChannelOptionsBuilder.h"
#include "Sdk/Express/ChannelExpressFactory.h"
#include "Sdk/Express/ExpressSubscriber.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/Room.h"

#include "../RoomExpress/RoomExpressFixture.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

namespace {

constexpr const char* kChannelSourceUri = "rtmp://media.example.com/live/channel";
// Searched for inside the recorded thread name, which also carries the thread's id.
constexpr const char* kChannelCallbackThread = "ChannelExpress-CallbackDispatcher";

using SubscriberPointer = std::shared_ptr<tavrin::express::ExpressSubscriber>;
using PublisherPointer = std::shared_ptr<tavrin::express::ExpressPublisher>;
using tavrin::room::MemberRole;

class ChannelExpressBackendTest : public RoomExpressFixture {
protected:
    // These derive from the public interfaces without being what the builders make, so the code
    // under test meets options of a type it does not know.
    class ForeignJoinChannelOptions : public tavrin::express::JoinChannelOptions {};
    class ForeignChannelOptions : public tavrin::room::ChannelOptions {};

    // Another thread may still hold a reference for a moment after a test body returns. A weak
    // pointer is kept while the owning one is reset, and the wait lasts until no reference is
    // left, so that the base fixture tears down after the ChannelExpress objects are gone.
    void TearDown() override {
        // The loop variable has to be a reference: reset() must release the vector's own pointer,
        // or the weak pointer would not expire.
        for (auto& channelExpress : channelExpresses_) {
            std::weak_ptr<api::express::ChannelExpress> weak = channelExpress;
            channelExpress.reset();
            EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weak.expired(); }));
        }
        channelExpresses_.clear();
        RoomExpressFixture::TearDown();
    }

    std::shared_ptr<api::express::ChannelExpress> NewChannelExpress() {
        // Each ChannelExpress gets a Room Express object of its own. A test that makes a
        // ChannelExpress in another way has to add it to channelExpresses_ itself, or TearDown()
        // does not wait for it.
        const auto roomExpress = NewRoomExpress();
        const auto context =
            api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
        auto channelExpress = std::make_shared<api::express::ChannelExpress>(
            roomExpress, context, std::make_shared<logging::Logger>("Express", boost::none, false));
        channelExpresses_.push_back(channelExpress);
        return channelExpress;
    }

    static std::string SessionIdOfChannel(const std::shared_ptr<api::express::ChannelExpress>& channelExpress) {
        return SessionIdOf(std::dynamic_pointer_cast<api::express::RoomExpress>(channelExpress->GetRoomExpress()));
    }

    RoomPointer CreateChannel(const std::shared_ptr<api::express::ChannelExpress>& channelExpress) {
        api::room::ChannelOptionsBuilder builder;
        builder.WithName("Channel").WithAlias(UniqueAlias());
        RoomExpressOutcomes<RoomPointer> created;
        channelExpress->CreateChannel(
            builder.BuildChannelOptions(),
            [&created](const RequestStatus& status, const RoomPointer& room) { created.Record(status, room); });
        const auto outcome = created.Wait();
        // A failed creation is recorded here but does not stop the caller, so the tests check the
        // returned pointer before using it.
        EXPECT_EQ(outcome.status, RequestStatus::kOk);
        return outcome.value;
    }

    // A viewer's token bound to the channel by its id.
    static std::string ChannelToken(const std::string& sessionId, const std::string& channelId) {
        // The token is tied to one session and lasts an hour: 3600000 ms on top of the present
        // time. For a channel with the id abc the required tag is channelId:abc, the same text
        // ChannelIdTag() makes, so the token fits streams published with that tag.
        testbackend::TokenClaims claims;
        claims.type = "stream";
        claims.sessionId = sessionId;
        claims.expires = NowMilliseconds() + 3600000;
        claims.requiredTag = "channelId:" + channelId;
        return backend_->MintToken(claims);
    }

    static api::express::JoinChannelOptionsBuilder NewJoinChannelOptionsBuilder() {
        return api::express::JoinChannelOptionsBuilder(
            std::make_shared<const media::video::NativeRenderLayerReferenceFactory>());
    }

    static tavrin::express::ChannelExpress::JoinChannelCallback Joined(
        RoomExpressOutcomes<RoomServicePointer>* outcomes) {
        // Holds a plain pointer, so the outcomes have to live until the callback has run; the
        // tests call Wait() on them before they return. Subscribed() shares ownership instead,
        // because its callback can come later.
        return [outcomes](const RequestStatus& status, const RoomServicePointer& service) {
            outcomes->Record(status, service);
        };
    }
    // The channel's room service may still report while a test ends: the outcomes live as long as it.
    using SubscriberOutcomes = std::shared_ptr<RoomExpressOutcomes<SubscriberPointer>>;
    static tavrin::express::ChannelExpress::SubscriberCallback Subscribed(const SubscriberOutcomes& outcomes) {
        return [outcomes](const RequestStatus& status, const SubscriberPointer& subscriber,
                          const std::shared_ptr<tavrin::kovra::Renderer>&) { outcomes->Record(status, subscriber); };
    }

    // A presenter of the channel: a publication of the backend's remote source carrying the tags, announced
    // by a scripted member of the room.
    // With a viewer session, the announced URI carries a token of that session for the stream.
    PublisherPointer AddPresenter(const std::string& roomId, const std::string& sessionId,
                                  const std::string& screenName, const std::vector<std::string>& tags,
                                  const std::string& viewerSession = "") {
        // The publication goes through a Room Express object of its own, so it does not use the
        // viewer's session. It comes before the announcement because the announced URI needs the
        // stream id, which is known once the publication has succeeded.
        const auto publisherExpress = NewRoomExpress();
        api::express::PublishRemoteOptionsBuilder remote;
        remote.WithStreamUri(kChannelSourceUri)
            .WithTags(tags)
            .WithStreamToken(StreamToken(SessionIdOf(publisherExpress)));
        RoomExpressOutcomes<PublisherPointer> published;
        publisherExpress->GetKovraExpress()->PublishRemote(
            remote.BuildPublishRemoteOptions(),
            [&published](const RequestStatus& status, const PublisherPointer& publisher) {
                published.Record(status, publisher);
            });
        const auto publisher = published.Wait().value;
        // A null return tells the caller that nothing was announced. ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(publisher);
        if (!publisher) {
            return nullptr;
        }
        roomapi::Member scripted;
        // This is a label chosen by the test and not the publisher's session.
        // RemoveScriptedMember() is later given the same label to take the member out again.
        scripted.set_sessionid(sessionId);
        scripted.set_screenname(screenName);
        scripted.set_role(roomapi::Presenter);
        scripted.set_state(roomapi::Active);
        scripted.set_lastupdate(NowMilliseconds());
        auto* announced = scripted.add_streams();
        announced->set_type(roomapi::User);
        api::express::KovraStreamUri::Parameters parameters;
        // With a viewer session the URI brings a token for this one stream, so the join can do
        // without a channel token. Without one the URI carries no token, and the viewer has to
        // bring a token that fits the publication's tags.
        if (!viewerSession.empty()) {
            parameters[api::express::KovraStreamUriParameter::kStreamToken] =
                StreamToken(viewerSession, publisher->GetStreamId());
        }
        announced->set_uri(api::express::KovraStreamUri(publisher->GetStreamId(), parameters).ToUri().GetText());
        announced->set_audiostate(roomapi::TrackEnabled);
        announced->set_videostate(roomapi::TrackEnabled);
        EXPECT_TRUE(backend_->SetScriptedMember(roomId, scripted));
        return publisher;
    }

    // The next `count` set-ups are answered with the word. The backend counts the failures it served from its
    // start, over every test of the process.
    static void ServeSetupFailures(const std::string& word, uint32_t count) {
        // The static keeps its value across fixture objects, in step with the backend's running
        // count. If one test asks for 2 failures and later calls ask for 1 and 1, the knob is set
        // to 2, 3 and 4, so each call leaves just its own share to be served. Passing count alone
        // would serve nothing once that many failures had gone out. The sum is right as long as
        // the failures asked for are also used up.
        static uint32_t failuresServed = 0;
        failuresServed += count;
        testbackend::FaultKnobs knobs;
        knobs.setupStreamStatusWord = word;
        knobs.setupStreamFailures = failuresServed;
        backend_->SetFaults(knobs);
    }

    static std::string ChannelIdTag(const std::string& roomId) { return "channelId:" + roomId; }

    std::vector<std::shared_ptr<api::express::ChannelExpress>> channelExpresses_;
};

// A refused join is answered through the join callback alone: the subscriber callback stays silent
// and no chat.JoinRoom request goes out.
TEST_F(ChannelExpressBackendTest, RefusedJoinOptionsAnswer400OnTheCallbackDispatcherWithoutJoining) {
    const auto channelExpress = NewChannelExpress();
    const std::string session = SessionIdOfChannel(channelExpress);
    // The builder is taken by value and returned, so a case can go on chaining calls on the
    // result. An empty roomId leaves the id unset, and the channel then has to come from the
    // token.
    const auto withJoinOptions = [](api::express::JoinChannelOptionsBuilder builder, const std::string& roomId) {
        api::express::JoinRoomOptionsBuilder join;
        if (!roomId.empty()) {
            join.WithRoomId(roomId);
        }
        builder.WithJoinRoomOptions(join.BuildJoinRoomOptions());
        return builder;
    };
    struct Case {
        const char* name;
        std::shared_ptr<const tavrin::express::JoinChannelOptions> options;
        const char* assertion;
    };
    // A null assertion text means that the case looks for no debug assertion. In the last case the
    // options name the room mine while the token is bound to channelId:other, so the two
    // contradict each other. The case before it names no room and has a token that cannot be
    // decoded, so there is no channel to join.
    const std::vector<Case> cases = {
        {"no options", nullptr, "JoinChannel options are of wrong type"},
        {"foreign options", std::make_shared<ForeignJoinChannelOptions>(), "JoinChannel options are of wrong type"},
        {"no join room options", NewJoinChannelOptionsBuilder().BuildJoinChannelOptions(),
         "JoinChannel options do not contain join room options"},
        {"undecodable token",
         withJoinOptions(NewJoinChannelOptionsBuilder(), "")
             .WithStreamToken("DIGEST:not-a-token")
             .BuildJoinChannelOptions(),
         nullptr},
        {"token of another channel",
         withJoinOptions(NewJoinChannelOptionsBuilder(), "mine")
             .WithStreamToken(ChannelToken(session, "other"))
             .BuildJoinChannelOptions(),
         nullptr},
    };
    const size_t joins = CountRequests("chat.JoinRoom");
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Made anew for each case: the first two cases raise the same text, and the count has to
        // be 1 for each of them.
        const tavrin::test::ExpectedDebugAssertions assertions;
        RoomExpressOutcomes<RoomServicePointer> joined;
        const auto subscribed = std::make_shared<RoomExpressOutcomes<SubscriberPointer>>();
        channelExpress->JoinChannel(item.options, Joined(&joined), Subscribed(subscribed));
        const auto outcome = joined.Wait();
        EXPECT_EQ(outcome.status, RequestStatus::kBadRequest);
        EXPECT_FALSE(outcome.value);
        EXPECT_NE(outcome.thread.find(kChannelCallbackThread), std::string::npos) << outcome.thread;
        if (item.assertion != nullptr) {
            EXPECT_EQ(assertions.CountContaining(item.assertion), 1u);
        }
        // Waiting until no job is pending gives a stray callback time to show up in the counts
        // below.
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return channelExpress->GetPendingJobCount() == 0; }));
        EXPECT_EQ(subscribed->Count(), 0u);
        EXPECT_EQ(joined.Count(), 1u);
    }
    EXPECT_EQ(CountRequests("chat.JoinRoom"), joins);
}

TEST_F(ChannelExpressBackendTest, TheTokensChannelIsJoinedAsAudienceUnlessARoleIsGiven) {
    const auto channelExpress = NewChannelExpress();
    const std::string session = SessionIdOfChannel(channelExpress);
    const RoomPointer channel = CreateChannel(channelExpress);
    ASSERT_TRUE(channel);
    const std::string channelId = channel->GetRoomId();
    struct Case {
        const char* name;
        std::string givenId;
        boost::optional<MemberRole> role;
        MemberRole expectedRole;
    };
    // With no id given, the channel comes from the token's required tag. A given id has to agree
    // with the token, as in the second case; a differing one is refused in the test above. An
    // unset role gives Audience, and a given role is used as it is.
    const std::vector<Case> cases = {
        {"id from the token", "", boost::none, MemberRole::Audience},
        {"the same id given", channelId, boost::none, MemberRole::Audience},
        {"a role given", "", MemberRole::Presenter, MemberRole::Presenter},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        api::express::JoinRoomOptionsBuilder join;
        if (!item.givenId.empty()) {
            join.WithRoomId(item.givenId);
        }
        if (item.role) {
            join.WithRole(*item.role);
        }
        auto builder = NewJoinChannelOptionsBuilder();
        builder.WithJoinRoomOptions(join.BuildJoinRoomOptions()).WithStreamToken(ChannelToken(session, channelId));
        RoomExpressOutcomes<RoomServicePointer> joined;
        const auto subscribed = std::make_shared<RoomExpressOutcomes<SubscriberPointer>>();
        channelExpress->JoinChannel(builder.BuildJoinChannelOptions(), Joined(&joined), Subscribed(subscribed));
        const auto outcome = joined.Wait();
        ASSERT_EQ(outcome.status, RequestStatus::kOk);
        ASSERT_TRUE(outcome.value);
        EXPECT_NE(outcome.thread.find(kChannelCallbackThread), std::string::npos) << outcome.thread;
        const auto room = outcome.value->GetObservableActiveRoom()->GetValue();
        ASSERT_TRUE(room);
        EXPECT_EQ(room->GetRoomId(), channelId);
        EXPECT_EQ(outcome.value->GetSelf()->GetObservableRole()->GetValue(), item.expectedRole);
        // Nobody presents in the channel.
        EXPECT_EQ(subscribed->Wait().status, RequestStatus::kNoStreamPlaying);
        EXPECT_FALSE(subscribed->Wait().value);
    }
}

TEST_F(ChannelExpressBackendTest, ChannelsAreCreatedOnceAndForeignOptionsAnswer400) {
    const auto channelExpress = NewChannelExpress();
    const RoomPointer channel = CreateChannel(channelExpress);
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->GetObservableType()->GetValue(), tavrin::room::RoomType::Channel);
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return channelExpress->GetPendingJobCount() == 0; }));

    // Set up after the successful creation, so that the count of 1 below belongs to the foreign
    // options.
    const tavrin::test::ExpectedDebugAssertions assertions;
    RoomExpressOutcomes<RoomPointer> refused;
    channelExpress->CreateChannel(
        std::make_shared<ForeignChannelOptions>(),
        [&refused](const RequestStatus& status, const RoomPointer& room) { refused.Record(status, room); });
    const auto outcome = refused.Wait();
    EXPECT_EQ(outcome.status, RequestStatus::kBadRequest);
    EXPECT_FALSE(outcome.value);
    EXPECT_NE(outcome.thread.find(kChannelCallbackThread), std::string::npos) << outcome.thread;
    EXPECT_EQ(assertions.CountContaining("Channel options are of wrong type"), 1u);
}

// Each form answers 400 with empty values before it returns, on the calling thread, and nothing is published.
TEST_F(ChannelExpressBackendTest, PublishToChannelRefusesForeignOptionsAtOnceInEveryForm) {
    class ForeignPublishToChannelOptions : public tavrin::express::PublishToChannelOptions {};
    const auto channelExpress = NewChannelExpress();
    SessionIdOfChannel(channelExpress);
    const size_t setups = CountRequests("kovra.SetupStream");
    const size_t joins = CountRequests("chat.JoinRoom");
    using Publish = std::function<void(const std::shared_ptr<const tavrin::express::PublishToChannelOptions>&,
                                       RoomExpressOutcomes<bool>*)>;
    using Channel = tavrin::express::ChannelExpress;
    // The four overloads take different callbacks, so each entry wraps one of them in a common
    // signature, and naming the callback type picks the overload. The pointers passed are reduced
    // to one bool that is true if any of them is not null, so a single EXPECT_FALSE shows that the
    // whole answer is empty.
    const std::vector<std::pair<const char*, Publish>> forms = {
        {"publisher",
         [&](const auto& options, RoomExpressOutcomes<bool>* outcomes) {
             channelExpress->PublishToChannel(
                 options, Channel::ShortPublishCallback(
                              [outcomes](const RequestStatus& status, const PublisherPointer& publisher) {
                                  outcomes->Record(status, publisher != nullptr);
                              }));
         }},
        {"publisher and preview",
         [&](const auto& options, RoomExpressOutcomes<bool>* outcomes) {
             channelExpress->PublishToChannel(
                 options, Channel::ShortPublishWithPreviewCallback(
                              [outcomes](const RequestStatus& status, const PublisherPointer& publisher,
                                         const std::shared_ptr<tavrin::kovra::Renderer>& preview) {
                                  outcomes->Record(status, publisher != nullptr || preview != nullptr);
                              }));
         }},
        {"room service and publisher",
         [&](const auto& options, RoomExpressOutcomes<bool>* outcomes) {
             channelExpress->PublishToChannel(
                 options,
                 Channel::PublishCallback([outcomes](const RequestStatus& status, const RoomServicePointer& service,
                                                     const PublisherPointer& publisher) {
                     outcomes->Record(status, service != nullptr || publisher != nullptr);
                 }));
         }},
        {"room service, publisher and preview",
         [&](const auto& options, RoomExpressOutcomes<bool>* outcomes) {
             channelExpress->PublishToChannel(
                 options, Channel::PublishWithPreviewCallback(
                              [outcomes](const RequestStatus& status, const RoomServicePointer& service,
                                         const PublisherPointer& publisher,
                                         const std::shared_ptr<tavrin::kovra::Renderer>& preview) {
                                  outcomes->Record(status,
                                                   service != nullptr || publisher != nullptr || preview != nullptr);
                              }));
         }},
    };
    // Taken in the form the outcomes record, name and id together, so that it can be compared for
    // equality below.
    const std::string caller = threading::Thread::GetThreadNameWithId(std::this_thread::get_id());
    for (const auto& form : forms) {
        // Null and foreign options have to end the same way, so each of the four forms runs twice,
        // 8 runs in all.
        for (const auto& options : std::vector<std::shared_ptr<const tavrin::express::PublishToChannelOptions>>{
                 nullptr, std::make_shared<ForeignPublishToChannelOptions>()}) {
            SCOPED_TRACE(std::string(form.first) + (options ? ", foreign options" : ", no options"));
            const tavrin::test::ExpectedDebugAssertions assertions;
            RoomExpressOutcomes<bool> outcomes;
            form.second(options, &outcomes);
            // Read straight after the call, with no wait: the count is 1 here only if the callback
            // ran before PublishToChannel() returned. The ASSERT also keeps Wait() from being
            // called with nothing recorded.
            ASSERT_EQ(outcomes.Count(), 1u);
            const auto outcome = outcomes.Wait();
            EXPECT_EQ(outcome.status, RequestStatus::kBadRequest);
            EXPECT_FALSE(outcome.value) << "a value was passed";
            EXPECT_EQ(outcome.thread, caller);
            EXPECT_EQ(assertions.CountContaining("PublishToChannel options are of wrong type"), 1u);
        }
    }
    // The baselines were taken before the loop, so one comparison covers the 8 runs.
    EXPECT_EQ(CountRequests("kovra.SetupStream"), setups);
    EXPECT_EQ(CountRequests("chat.JoinRoom"), joins);
}

// The factory's form over a given Room Express object reads no options and needs no admin client of the
// context: the object it makes creates channels through that Room Express object, and counts a start.
TEST_F(ChannelExpressBackendTest, TheFactoryMakesAChannelExpressOverTheGivenRoomExpress) {
    const auto roomExpress = NewRoomExpress();
    const auto context =
        api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
    const auto admin = context->GetAdminApi();
    // There is no client if the outer pointer is null or if what it points to is empty, so both
    // are tested. The test depends on this state, since it is meant to show that the factory works
    // without an admin client.
    EXPECT_FALSE(admin && *admin) << "the context has an admin client";
    const uint64_t starts = context->GetStartCount();
    auto made = std::dynamic_pointer_cast<api::express::ChannelExpress>(
        tavrin::express::ChannelExpressFactory::CreateChannelExpress(nullptr, roomExpress));
    ASSERT_TRUE(made);
    // This object did not come from NewChannelExpress(), so it is added by hand for TearDown() to
    // release and wait for.
    channelExpresses_.push_back(made);
    EXPECT_EQ(context->GetStartCount(), starts + 1);
    EXPECT_EQ(made->GetRoomExpress(), roomExpress);
    EXPECT_EQ(made->GetKovraExpress(), roomExpress->GetKovraExpress());
    const size_t creates = CountRequests("chat.CreateRoom");
    EXPECT_TRUE(CreateChannel(made));
    EXPECT_EQ(CountRequests("chat.CreateRoom"), creates + 1);
}

TEST_F(ChannelExpressBackendTest, ARoomExpressOfAnotherMakeIsRefused) {
    const auto context =
        api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
    const uint64_t starts = context->GetStartCount();
    // The constructor gets a null Room Express object and has to throw. The start count is
    // compared afterwards, because a refused object must not leave a start behind in the context.
    EXPECT_THROW(std::make_shared<api::express::ChannelExpress>(
                     nullptr, context, std::make_shared<logging::Logger>("Express", boost::none, false)),
                 system::TavrinException);
    EXPECT_EQ(context->GetStartCount(), starts);
}

// Follows one viewer through three states: the primary plays, the alternate takes over when the
// primary ends, and nothing plays once both are gone.
TEST_F(ChannelExpressBackendTest, AViewerPlaysThePrimaryAndFailsOverToTheAlternate) {
    const auto channelExpress = NewChannelExpress();
    const std::string session = SessionIdOfChannel(channelExpress);
    const RoomPointer channel = CreateChannel(channelExpress);
    ASSERT_TRUE(channel);
    const std::string channelId = channel->GetRoomId();
    testbackend::RoomKnobs knobs;
    knobs.withdrawEndedStreams = true;
    backend_->SetRoomKnobs(knobs);
    // The alternate comes first, so that the order the viewer plays in is its own.
    const auto alternate =
        AddPresenter(channelId, "presenter-alternate", "alternate", {ChannelIdTag(channelId)}, session);
    const auto primary = AddPresenter(channelId, "presenter-primary", "primary", {ChannelIdTag(channelId)}, session);
    ASSERT_TRUE(primary && alternate);

    // Each presenter's URI carries the viewer's token for its stream.
    api::express::JoinRoomOptionsBuilder join;
    join.WithRoomId(channelId);
    auto builder = NewJoinChannelOptionsBuilder();
    builder.WithJoinRoomOptions(join.BuildJoinRoomOptions())
        .WithStreamSelectionStrategy(tavrin::express::StreamSelectionStrategy::HighAvailability);
    RoomExpressOutcomes<RoomServicePointer> joined;
    const auto subscribed = std::make_shared<RoomExpressOutcomes<SubscriberPointer>>();
    channelExpress->JoinChannel(builder.BuildJoinChannelOptions(), Joined(&joined), Subscribed(subscribed));
    const auto outcome = joined.Wait();
    ASSERT_EQ(outcome.status, RequestStatus::kOk);
    const auto service = std::dynamic_pointer_cast<api::express::ExpressChannelRoomService>(outcome.value);
    ASSERT_TRUE(service);

    const auto first = subscribed->Wait();
    ASSERT_EQ(first.status, RequestStatus::kOk);
    EXPECT_TRUE(first.value);
    ASSERT_TRUE(service->GetCurrentSubscription());
    EXPECT_EQ(service->GetCurrentSubscription()->streamId, primary->GetStreamId());

    ASSERT_TRUE(backend_->EndStream(primary->GetStreamId(), "ended"));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] {
            // There may be no current subscription between the two streams, so it is tested before
            // its stream id is read. Keeping the result in current makes the test and the read use
            // the same value.
            const auto current = service->GetCurrentSubscription();
            return current && current->streamId == alternate->GetStreamId();
        },
        std::chrono::seconds(3)));
    EXPECT_LE(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    bool alternateReported = false;
    // Outcome 1 was the primary. Other statuses may be reported during the switch, so any kOk from
    // the second outcome on counts as the alternate. n stays within Count(), so Wait(n) reads what
    // is already recorded.
    for (size_t n = 2; n <= subscribed->Count(); ++n) {
        alternateReported = alternateReported || subscribed->Wait(n).status == RequestStatus::kOk;
    }
    EXPECT_TRUE(alternateReported);

    // With both gone, nothing plays.
    const size_t before = subscribed->Count();
    ASSERT_TRUE(backend_->EndStream(alternate->GetStreamId(), "ended"));
    ASSERT_TRUE(backend_->RemoveScriptedMember(channelId, "presenter-primary"));
    ASSERT_TRUE(backend_->RemoveScriptedMember(channelId, "presenter-alternate"));
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] {
            // The search starts after the outcomes recorded before the alternate was ended: with
            // before at 3 it starts at 4, so an earlier kNoStreamPlaying cannot satisfy it.
            for (size_t n = before + 1; n <= subscribed->Count(); ++n) {
                if (subscribed->Wait(n).status == RequestStatus::kNoStreamPlaying) {
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(10)));
}

TEST_F(ChannelExpressBackendTest, AStreamRefusingTheChannelTokenIsReportedAs401) {
    const auto channelExpress = NewChannelExpress();
    const std::string session = SessionIdOfChannel(channelExpress);
    const RoomPointer channel = CreateChannel(channelExpress);
    ASSERT_TRUE(channel);
    const std::string channelId = channel->GetRoomId();
    // The publication lacks the channel's tag, so the channel token does not set it up.
    const auto publisher = AddPresenter(channelId, "presenter-untagged", "primary", {"source:one"});
    ASSERT_TRUE(publisher);

    // No room id is given, so the channel comes from the token. The presenter was added without a
    // viewer session, so its URI has no token either, and the channel token is what the stream's
    // set-up has to go by.
    api::express::JoinRoomOptionsBuilder join;
    auto builder = NewJoinChannelOptionsBuilder();
    builder.WithJoinRoomOptions(join.BuildJoinRoomOptions())
        .WithStreamToken(ChannelToken(session, channelId))
        .WithSkipRetryOnUnauthorized();
    RoomExpressOutcomes<RoomServicePointer> joined;
    const auto subscribed = std::make_shared<RoomExpressOutcomes<SubscriberPointer>>();
    channelExpress->JoinChannel(builder.BuildJoinChannelOptions(), Joined(&joined), Subscribed(subscribed));
    ASSERT_EQ(joined.Wait().status, RequestStatus::kOk);
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] {
            for (size_t n = 1; n <= subscribed->Count(); ++n) {
                if (subscribed->Wait(n).status == RequestStatus::kUnauthorized) {
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(15)));
    // The join itself answered kOk, so the refusal has to show here: a single kOk among these
    // outcomes would mean that the stream played without a fitting token.
    for (size_t n = 1; n <= subscribed->Count(); ++n) {
        EXPECT_NE(subscribed->Wait(n).status, RequestStatus::kOk);
    }
}

TEST_F(ChannelExpressBackendTest, NotReadySetupsAreRetriedAfterADelayUntilTheStreamPlays) {
    const auto channelExpress = NewChannelExpress();
    const std::string session = SessionIdOfChannel(channelExpress);
    const RoomPointer channel = CreateChannel(channelExpress);
    ASSERT_TRUE(channel);
    const std::string channelId = channel->GetRoomId();
    const auto presenter = AddPresenter(channelId, "presenter-slow", "primary", {ChannelIdTag(channelId)}, session);
    ASSERT_TRUE(presenter);
    // The backend's word for a stream whose origin is not ready yet.
    ServeSetupFailures("stream-not-ready", 2);
    const size_t setups = CountRequests("kovra.SetupStream");

    api::express::JoinRoomOptionsBuilder join;
    join.WithRoomId(channelId);
    auto builder = NewJoinChannelOptionsBuilder();
    // Not-ready is retried under either strategy.
    builder.WithJoinRoomOptions(join.BuildJoinRoomOptions())
        .WithStreamSelectionStrategy(tavrin::express::StreamSelectionStrategy::HighAvailability);
    RoomExpressOutcomes<RoomServicePointer> joined;
    const auto subscribed = std::make_shared<RoomExpressOutcomes<SubscriberPointer>>();
    const auto started = std::chrono::steady_clock::now();
    channelExpress->JoinChannel(builder.BuildJoinChannelOptions(), Joined(&joined), Subscribed(subscribed));
    ASSERT_EQ(joined.Wait().status, RequestStatus::kOk);
    // The first recorded outcome is already the success, so the two not-ready answers were retried
    // without being reported. The limit of 20 seconds leaves room for the retry delays.
    const auto outcome = subscribed->Wait(1, std::chrono::seconds(20));
    EXPECT_EQ(outcome.status, RequestStatus::kOk);
    EXPECT_TRUE(outcome.value);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // The knobs belong to the shared backend, so they are put back before the checks, and later
    // tests do not inherit them.
    backend_->SetFaults(testbackend::FaultKnobs());
    // 1 s after the first, 4 s after the second.
    EXPECT_GE(elapsed, std::chrono::seconds(5));
    // Two failed set-ups and the one that succeeds make 3.
    EXPECT_EQ(CountRequests("kovra.SetupStream"), setups + 3);
}

TEST_F(ChannelExpressBackendTest, AFailedSubscribeRebuildsTheLoopAfterTheBackOffUnderEitherStrategy) {
    const std::vector<tavrin::express::StreamSelectionStrategy> strategies = {
        tavrin::express::StreamSelectionStrategy::MostRecent,
        tavrin::express::StreamSelectionStrategy::HighAvailability};
    // Each strategy gets a new ChannelExpress and a new channel. The first round's ChannelExpress
    // lives on until TearDown(), so the set-up baseline is read again in each round.
    for (const auto strategy : strategies) {
        SCOPED_TRACE(static_cast<int>(strategy));
        const auto channelExpress = NewChannelExpress();
        const std::string session = SessionIdOfChannel(channelExpress);
        const RoomPointer channel = CreateChannel(channelExpress);
        ASSERT_TRUE(channel);
        const std::string channelId = channel->GetRoomId();
        // The publisher lives as long as the case.
        const auto publisher =
            AddPresenter(channelId, "presenter-failing", "primary", {ChannelIdTag(channelId)}, session);
        ASSERT_TRUE(publisher);
        // One failure makes the first attempt fail and lets the second through, which gives the 2
        // set-ups expected below.
        ServeSetupFailures("failed", 1);
        const size_t setups = CountRequests("kovra.SetupStream");

        api::express::JoinRoomOptionsBuilder join;
        join.WithRoomId(channelId);
        auto builder = NewJoinChannelOptionsBuilder();
        builder.WithJoinRoomOptions(join.BuildJoinRoomOptions()).WithStreamSelectionStrategy(strategy);
        RoomExpressOutcomes<RoomServicePointer> joined;
        const auto subscribed = std::make_shared<RoomExpressOutcomes<SubscriberPointer>>();
        const auto started = std::chrono::steady_clock::now();
        channelExpress->JoinChannel(builder.BuildJoinChannelOptions(), Joined(&joined), Subscribed(subscribed));
        // The cast gives null for a null service as well as for one of another class, so the
        // single ASSERT covers a failed join and a wrong type.
        const auto service = std::dynamic_pointer_cast<api::express::ExpressChannelRoomService>(joined.Wait().value);
        ASSERT_TRUE(service);
        const auto outcome = subscribed->Wait(1, std::chrono::seconds(10));
        backend_->SetFaults(testbackend::FaultKnobs());
        EXPECT_EQ(outcome.status, RequestStatus::kOk);
        EXPECT_TRUE(outcome.value);
        // Not at once: after the first delay of the back-off, which the success resets.
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        // Read after the success: the back-off has to be at 0 again, or the next failure would
        // start with a longer wait than the first one did.
        EXPECT_EQ(service->GetLoopRestartDelay(), std::chrono::milliseconds(0));
        EXPECT_EQ(CountRequests("kovra.SetupStream"), setups + 2);
    }
}

TEST_F(ChannelExpressBackendTest, LeavingTheChannelStopsThePlayingStreamAndAnswersWithTheChannelService) {
    const auto channelExpress = NewChannelExpress();
    const std::string session = SessionIdOfChannel(channelExpress);
    const RoomPointer channel = CreateChannel(channelExpress);
    ASSERT_TRUE(channel);
    const std::string channelId = channel->GetRoomId();
    const auto publisher = AddPresenter(channelId, "presenter-leaving", "primary", {ChannelIdTag(channelId)}, session);
    ASSERT_TRUE(publisher);
    api::express::JoinRoomOptionsBuilder join;
    join.WithRoomId(channelId);
    auto builder = NewJoinChannelOptionsBuilder();
    builder.WithJoinRoomOptions(join.BuildJoinRoomOptions());
    RoomExpressOutcomes<RoomServicePointer> joined;
    const auto subscribed = std::make_shared<RoomExpressOutcomes<SubscriberPointer>>();
    channelExpress->JoinChannel(builder.BuildJoinChannelOptions(), Joined(&joined), Subscribed(subscribed));
    const auto service = joined.Wait().value;
    ASSERT_TRUE(service);
    const auto playing = subscribed->Wait();
    ASSERT_EQ(playing.status, RequestStatus::kOk);
    ASSERT_TRUE(playing.value);
    // The stream is shown to be running first, so that HasEnded() being true further down can be
    // put down to leaving.
    EXPECT_FALSE(playing.value->HasEnded());

    RoomExpressOutcomes<RoomServicePointer> left;
    // This callback has the service first and the status second, the reverse of the join callback,
    // so the arguments are swapped for Record().
    service->LeaveRoom(
        [&left](const RoomServicePointer& from, const RequestStatus& status) { left.Record(status, from); });
    const auto outcome = left.Wait();
    EXPECT_EQ(outcome.status, RequestStatus::kOk);
    // The pointers are compared, so the answer has to name the very object the join handed out and
    // not another room service for the same room.
    EXPECT_EQ(outcome.value, service);
    // Tested without waiting: the stream has to be stopped by the time the leave is answered, not
    // at some later moment. The same goes for the current subscription below.
    EXPECT_TRUE(playing.value->HasEnded());
    EXPECT_FALSE(std::dynamic_pointer_cast<api::express::ExpressChannelRoomService>(service)->GetCurrentSubscription());
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
