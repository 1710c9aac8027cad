/*
 * These tests drive the signalling handlers directly, without a socket, to check how streams and
 * rooms affect each other. Each request goes through Call, which wraps it, hands it to the
 * handlers together with the caller's connection, and unpacks the typed answer and the resulting
 * pushes. A session has to be authenticated first, then it creates or joins a room, and then it
 * sets up streams with tokens minted by the same authority that the handlers hold. Room state is
 * read back through Rooms().Inspect, and knobs set on Rooms() switch special behaviour on.
 */
#include "OfferOnlyLegs.h"
#include "RoomHandlers.h"
#include "SignallingHandlers.h"

#include "chat.pb.h"
#include "kovra.pb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {
namespace {

constexpr const char* kRoomStreamsApplication = "app-1";
// The handlers are configured with this secret and Session presents the same one, which is what
// makes authentication succeed.
constexpr const char* kRoomStreamsSecret = "secret-5f1c";

// Wall-clock milliseconds since the epoch. Token expiry and verification both use it, so they
// compare like with like.
int64_t RoomStreamsNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Streams of room members and channels: the stream requests and the room requests of one backend.
class RoomStreamsTest : public ::testing::Test {
protected:
    static SignallingHandlers::Settings Settings() {
        SignallingHandlers::Settings settings;
        settings.applicationId = kRoomStreamsApplication;
        settings.secret = kRoomStreamsSecret;
        return settings;
    }

    // Answer names the message expected back; its type name is compared with the envelope before
    // the payload is parsed, so an answer of another kind is noticed. The checks do not stop the
    // test: after a failure the caller still gets an Answer, possibly an empty one. The connection
    // is passed by reference because handling a request may change it, as authentication does.
    template <typename Answer>
    Answer Call(SignallingHandlers::Connection& connection, const google::protobuf::MessageLite& message,
                std::vector<SignallingHandlers::Push>* pushes = nullptr) {
        mq::Request request;
        request.set_requestid("5");
        request.set_type(message.GetTypeName());
        request.set_payload(message.SerializeAsString());
        const auto reply = handlers_.Handle(connection, request, FaultKnobs());
        // The pushes are not delivered to anyone here, only handed back. The assignment replaces
        // what the vector held before, so one vector can serve several calls.
        if (pushes != nullptr) {
            *pushes = reply.pushes;
        }
        mq::Response response;
        EXPECT_TRUE(response.ParseFromString(reply.frame));
        EXPECT_EQ(response.type(), Answer().GetTypeName());
        Answer answer;
        EXPECT_TRUE(answer.ParseFromString(response.payload()));
        return answer;
    }

    // Each call makes a new connection and authenticates it. The sessionId that the tests read
    // from the connection is filled in while the request is handled, since nothing here sets it.
    SignallingHandlers::Connection Session() {
        kovra::Authenticate message;
        message.set_clientversion("v");
        message.set_deviceid("d");
        message.set_platform("ios");
        message.set_platformversion("1");
        message.set_authenticationtoken(kRoomStreamsSecret);
        message.set_applicationid(kRoomStreamsApplication);
        SignallingHandlers::Connection connection;
        EXPECT_EQ(Call<kovra::AuthenticateResponse>(connection, message).status(), "ok");
        return connection;
    }

    // Mints a stream token for one session that stays valid for a minute. The origin names the
    // stream it may subscribe to, and the required tag one that the stream must carry.
    std::string Token(const std::string& sessionId, const std::string& origin = "",
                      const std::string& requiredTag = "") const {
        TokenClaims claims;
        claims.type = "stream";
        claims.sessionId = sessionId;
        claims.originStreamId = origin;
        claims.requiredTag = requiredTag;
        claims.expires = RoomStreamsNow() + 60000;
        return tokens_->Mint(claims);
    }

    // Builds an upload or a download from the same message, the direction travelling as an option
    // of the offer description. The origin is set only when given, so that an upload leaves the
    // field absent instead of present but empty.
    static kovra::SetupStream Setup(const std::string& token, const std::string& sessionId,
                                    const std::string& direction, const std::string& origin = "",
                                    const std::vector<std::string>& tags = {}) {
        kovra::SetupStream message;
        message.set_streamtoken(token);
        auto* create = message.mutable_createstream();
        create->set_sessionid(sessionId);
        if (!origin.empty()) {
            create->set_originstreamid(origin);
        }
        for (const auto& tag : tags) {
            create->add_tags(tag);
        }
        create->mutable_createofferdescription()->set_streamid("");
        create->mutable_createofferdescription()->add_options(direction);
        return message;
    }

    // The room id comes from the backend's answer, and the creator joins in a separate request. As
    // the first to join, the creator is members(0) of the room, which later checks by index rely
    // on.
    std::string CreateAndJoin(SignallingHandlers::Connection& connection, roomapi::RoomType type,
                              roomapi::MemberRole role = roomapi::Participant) {
        chat::CreateRoom create;
        create.set_sessionid(connection.sessionId);
        create.mutable_room()->set_name("Room");
        create.mutable_room()->set_description("");
        create.mutable_room()->set_type(type);
        const auto roomId = Call<chat::CreateRoomResponse>(connection, create).room().roomid();
        Join(connection, roomId, role);
        return roomId;
    }

    // The default role is Audience, whereas CreateAndJoin passes Participant unless told
    // otherwise. A failed join is reported here, so callers may ignore the answer.
    chat::JoinRoomResponse Join(SignallingHandlers::Connection& connection, const std::string& roomId,
                                roomapi::MemberRole role = roomapi::Audience) {
        chat::JoinRoom join;
        join.set_roomid(roomId);
        join.set_sessionid(connection.sessionId);
        auto* member = join.mutable_member();
        member->set_sessionid(connection.sessionId);
        member->set_screenname("name");
        member->set_role(role);
        member->set_state(roomapi::Active);
        member->set_lastupdate(0);
        join.set_timestamp(0);
        const auto joined = Call<chat::JoinRoomResponse>(connection, join);
        EXPECT_EQ(joined.status(), "ok");
        return joined;
    }

    // This has to stay declared before handlers_: members are initialised in the order of
    // declaration, and the initialiser of handlers_ uses tokens_. Sharing one authority is also
    // what lets the handlers accept tokens minted by the tests.
    std::shared_ptr<const DigestTokenAuthority> tokens_ =
        std::make_shared<const DigestTokenAuthority>(kRoomStreamsApplication);
    SignallingHandlers handlers_{Settings(), std::make_shared<OfferOnlyLegs>("sha-256 AB:CD"), tokens_};
};

// The publisher never sends a JoinRoom. Its membership comes entirely from the options that
// accompany the publication.
TEST_F(RoomStreamsTest, ARemotePublicationIntoARoomAddsItsMemberAndItsSubscriptionsCanBeNotReady) {
    auto viewer = Session();
    const auto roomId = CreateAndJoin(viewer, roomapi::MultiPartyChat);
    auto publisher = Session();
    kovra::SetupStream remote;
    remote.set_streamtoken(Token(publisher.sessionId));
    auto* create = remote.mutable_createstream();
    create->set_sessionid(publisher.sessionId);
    create->set_sourceuri("rtmp://example.com/live/camera");
    // The session sends the stream options in the options field and the connect options as the tags.
    create->add_options("rtt[http]=12");
    // The literals are wrapped in std::string because the elements of a braced list in a range-for
    // must all have one type, and the first element is already a std::string.
    for (const auto& option :
         {"room-id=" + roomId, std::string("member-role=Presenter"), std::string("screen-name=Camera")}) {
        create->add_remotetags(option);
    }
    std::vector<SignallingHandlers::Push> pushes;
    const auto published = Call<kovra::SetupStreamResponse>(publisher, remote, &pushes);
    ASSERT_EQ(published.status(), "ok");
    const auto streamId = published.createstreamresponse().streamid();
    // The viewer is the one member besides the new one, and the publishing session gets no push
    // about itself.
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].sessionId, viewer.sessionId);
    const auto info = handlers_.Rooms().Inspect(roomId);
    // Members are listed in the order they came: the viewer is 0 and the camera is 1. The member's
    // name and role are those of the options above.
    ASSERT_EQ(info->members_size(), 2);
    EXPECT_EQ(info->members(1).screenname(), "Camera");
    EXPECT_EQ(info->members(1).role(), roomapi::Presenter);
    ASSERT_EQ(info->members(1).streams_size(), 1);
    EXPECT_EQ(info->members(1).streams(0).uri(), RoomHandlers::StreamUri(streamId));

    RoomKnobs knobs;
    // The knob counts setups down: with 2, the first two are answered "not-ready" and the third
    // goes through. The identical message is sent each time, so a token is not used up by a
    // "not-ready" answer.
    knobs.notReadySetups = 2;
    handlers_.Rooms().SetKnobs(knobs);
    const auto subscribe = Setup(Token(viewer.sessionId, streamId), viewer.sessionId, "download", streamId);
    EXPECT_EQ(Call<kovra::SetupStreamResponse>(viewer, subscribe).status(), "not-ready");
    EXPECT_EQ(Call<kovra::SetupStreamResponse>(viewer, subscribe).status(), "not-ready");
    EXPECT_EQ(Call<kovra::SetupStreamResponse>(viewer, subscribe).status(), "ok");
}

// The tag a token requires is checked against the tags of the stream: for an upload those in the
// request, for a download those the origin stream was published with. With a channel id of room-1
// the required tag is "channelId:room-1".
TEST_F(RoomStreamsTest, AChannelTokenPublishesAndSubscribesOnItsOwnChannelOnly) {
    auto presenter = Session();
    const auto channel = CreateAndJoin(presenter, roomapi::Channel, roomapi::Presenter);
    const std::string required = "channelId:" + channel;
    // The required tag stands between two others, so the check cannot depend on its position or on
    // it being the sole tag.
    const std::vector<std::string> ownTags = {"x-custom", required, "channelAlias:news"};
    const std::vector<std::string> otherTags = {"channelId:room-99", "channelAlias:news"};

    // The session and the token belong together, but the upload is tagged for room-99, so the
    // required tag is not among its tags.
    EXPECT_EQ(Call<kovra::SetupStreamResponse>(presenter, Setup(Token(presenter.sessionId, "", required),
                                                                presenter.sessionId, "upload", "", otherTags))
                  .status(),
              "unauthorized");
    const auto own = Call<kovra::SetupStreamResponse>(
        presenter, Setup(Token(presenter.sessionId, "", required), presenter.sessionId, "upload", "", ownTags));
    ASSERT_EQ(own.status(), "ok");
    // This token requires no tag, so the same foreign tags are accepted. The stream is needed as
    // the target of the refused subscription below.
    const auto other = Call<kovra::SetupStreamResponse>(
        presenter, Setup(Token(presenter.sessionId), presenter.sessionId, "upload", "", otherTags));
    ASSERT_EQ(other.status(), "ok");

    auto viewer = Session();
    const auto ownId = own.createstreamresponse().streamid();
    const auto otherId = other.createstreamresponse().streamid();
    // The token names the right session and the right origin stream. What is left to refuse it is
    // the tag, and the next request differs just in the stream and succeeds.
    EXPECT_EQ(Call<kovra::SetupStreamResponse>(
                  viewer, Setup(Token(viewer.sessionId, otherId, required), viewer.sessionId, "download", otherId))
                  .status(),
              "unauthorized");
    EXPECT_EQ(Call<kovra::SetupStreamResponse>(
                  viewer, Setup(Token(viewer.sessionId, ownId, required), viewer.sessionId, "download", ownId))
                  .status(),
              "ok");
    // The tag travels in the token and comes back out of it.
    EXPECT_EQ(tokens_->Verify(Token(viewer.sessionId, ownId, required), RoomStreamsNow())->requiredTag, required);
}

// Both rounds run against the same handlers with new sessions and a new channel, so nothing of the
// first round's room is seen in the second. The subscriber hears of the end in either case; the
// knob decides whether the member entry changes too.
TEST_F(RoomStreamsTest, EndingAPresentersStreamTellsItsSubscribersAndUnderTheKnobTakesItOffTheMember) {
    for (const bool withdraw : {false, true}) {
        auto presenter = Session();
        const auto channel = CreateAndJoin(presenter, roomapi::Channel, roomapi::Presenter);
        auto viewer = Session();
        Join(viewer, channel);
        const auto upload = Call<kovra::SetupStreamResponse>(
            presenter, Setup(Token(presenter.sessionId), presenter.sessionId, "upload"));
        const auto streamId = upload.createstreamresponse().streamid();

        chat::UpdateMember update;
        update.set_sessionid(presenter.sessionId);
        update.set_roomid(channel);
        update.set_timestamp(0);
        auto* member = update.mutable_member();
        member->set_sessionid(presenter.sessionId);
        // The value is read from the room as it stands now instead of being made up, so that the
        // update is based on the member's current state. The presenter joined first and is
        // therefore members(0).
        member->set_lastupdate(handlers_.Rooms().Inspect(channel)->members(0).lastupdate());
        member->set_updatestreams(true);
        auto* stream = member->add_streams();
        stream->set_type(roomapi::User);
        // The token query is appended on purpose: under the knob the ended stream has to be found
        // on the member although its URI there is longer than the plain stream URI.
        stream->set_uri(RoomHandlers::StreamUri(streamId) + "?streamToken=DIGEST:abc");
        stream->set_audiostate(roomapi::TrackEnabled);
        stream->set_videostate(roomapi::TrackEnabled);
        ASSERT_EQ(Call<chat::UpdateMemberResponse>(presenter, update).status(), "ok");
        const auto watch = Call<kovra::SetupStreamResponse>(
            viewer, Setup(Token(viewer.sessionId, streamId), viewer.sessionId, "download", streamId));
        ASSERT_EQ(watch.status(), "ok");

        RoomKnobs knobs;
        // The knob is set in both rounds, before the stream is destroyed, because the handlers
        // keep their knobs from one round to the next.
        knobs.withdrawEndedStreams = withdraw;
        handlers_.Rooms().SetKnobs(knobs);
        kovra::DestroyStream destroy;
        destroy.set_streamid(streamId);
        destroy.set_reason("any reason at all");
        std::vector<SignallingHandlers::Push> pushes;
        ASSERT_EQ(Call<kovra::DestroyStreamResponse>(presenter, destroy, &pushes).status(), "ok");
        int ended = 0;
        int updated = 0;
        for (const auto& push : pushes) {
            // Each push is a complete serialized envelope, so its type has to be read before the
            // payload can be parsed as the right message.
            mq::Response response;
            ASSERT_TRUE(response.ParseFromString(push.frame));
            if (response.type() == "kovra.StreamEnded" && push.sessionId == viewer.sessionId) {
                kovra::StreamEnded message;
                ASSERT_TRUE(message.ParseFromString(response.payload()));
                // The viewer is told the id of its own subscription, not that of the presenter's
                // publication that was destroyed.
                EXPECT_EQ(message.streamid(), watch.createstreamresponse().streamid());
                ++ended;
            }
            if (response.type() == "chat.RoomEvent") {
                chat::RoomEvent event;
                ASSERT_TRUE(event.ParseFromString(response.payload()));
                EXPECT_EQ(event.eventtype(), chat::MemberUpdated);
                // The event already carries the member without the stream, so a client need not
                // ask for the room again.
                EXPECT_EQ(event.members(0).streams_size(), 0);
                ++updated;
            }
        }
        // The round is printed on failure, as both share this line.
        EXPECT_EQ(ended, 1) << withdraw;
        EXPECT_EQ(updated, withdraw ? 2 : 0) << "both members hear of it";
        // The room itself has to agree with the events: the stream is gone from the presenter
        // under the knob, and stays listed without it even though it has ended.
        EXPECT_EQ(handlers_.Rooms().Inspect(channel)->members(0).streams_size(), withdraw ? 0 : 1);
    }
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
