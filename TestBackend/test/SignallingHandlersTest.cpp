/*
 * Drives SignallingHandlers in process, with no socket between: a message is wrapped in an
 * mq.Request, passed to Handle, and the frame that comes back is parsed as an mq.Response. The
 * fixture keeps one set of handlers and the token authority those handlers verify with, so a test
 * can mint tokens they accept or refuse. A test first authenticates a Connection, then mints a
 * stream token for its session id, then sets up streams, since set-up is refused without a
 * session. Refusals are checked by their status word, pushes by parsing their frames. The last
 * test checks RequestDescriber, which has to describe requests without their secrets.
 */
#include "OfferOnlyLegs.h"
#include "RequestDescriber.h"
#include "SignallingHandlers.h"

#include "cluster.pb.h"
#include "kovra.pb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {
namespace {

// Shared by the handlers' settings, the token authority and the requests, so a case that wants a
// mismatch has to spell out another id such as "app-2".
constexpr const char* kApplication = "app-1";
constexpr const char* kSecret = "secret-5f1c";

// Milliseconds since the epoch by the system clock, the unit in which token expiry is given and in
// which Verify receives the current time.
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The type is the message's full protobuf name, such as "kovra.Authenticate", taken from the
// message itself so that type and payload cannot disagree. The default id "3" is the one Call
// expects back.
mq::Request Request(const google::protobuf::MessageLite& message, const std::string& id = "3") {
    mq::Request request;
    request.set_requestid(id);
    request.set_type(message.GetTypeName());
    // Partial: some cases leave out fields the message requires.
    request.set_payload(message.SerializePartialAsString());
    return request;
}

// Claims that would pass if the handlers' own authority had minted them: type "auth" and a minute
// to live. The case that uses them mints with a second authority for the same application id, so
// the minter is the only thing wrong.
TokenClaims OtherClaims() {
    TokenClaims claims;
    claims.type = "auth";
    claims.expires = Now() + 60000;
    return claims;
}

class SignallingHandlersTest : public ::testing::Test {
protected:
    // Sixteen leaves room for the largest test here: the destroy table runs five rows with two
    // sessions each on one set of handlers, which makes ten. The capacity test passes 2 instead.
    static SignallingHandlers::Settings Settings(size_t capacity = 16) {
        SignallingHandlers::Settings settings;
        settings.applicationId = kApplication;
        settings.secret = kSecret;
        // One server with one URL, a user name and a credential; the publishing test looks for
        // this URL and for "pass" in the reply's rtcConfiguration.
        settings.iceServers = {IceServerEntry{{"turn:turn.example.com:3478"}, "user", "pass"}};
        settings.capacity = capacity;
        return settings;
    }

    // The answer of the given type, parsed; fails the test for an mq.Error or another type.
    template <typename Answer>
    Answer Call(SignallingHandlers::Connection& connection, const google::protobuf::MessageLite& message,
                const FaultKnobs& knobs = FaultKnobs(), std::vector<SignallingHandlers::Push>* pushes = nullptr) {
        // Handle also updates the connection, which is why it is taken by reference: after an
        // authentication the caller reads the session id from it.
        const auto reply = handlers_.Handle(connection, Request(message), knobs);
        mq::Response response;
        // The checks here are EXPECT rather than ASSERT because GoogleTest's fatal assertions need
        // a function that returns void. After a failure the caller still gets an answer, with
        // default fields where nothing was parsed.
        EXPECT_TRUE(response.ParseFromString(reply.frame));
        EXPECT_EQ(response.requestid(), "3");
        // Compared before the payload is parsed, since protobuf bytes do not name their type: an
        // mq.Error could otherwise be read as an empty or odd answer.
        EXPECT_EQ(response.type(), Answer().GetTypeName());
        Answer answer;
        EXPECT_TRUE(answer.ParseFromString(response.payload()));
        if (pushes != nullptr) {
            *pushes = reply.pushes;
        }
        return answer;
    }

    // Minted by the authority the handlers use, so the signature holds and only the claims decide.
    // The lifetime is in milliseconds from now; -1 gives a token that has already expired. An
    // origin makes it a subscribing token, while leaving it out makes it a publishing one.
    std::string Token(const std::string& type, const std::string& sessionId, const std::string& origin = "",
                      int64_t lifetime = 60000) const {
        TokenClaims claims;
        claims.type = type;
        claims.sessionId = sessionId;
        claims.originStreamId = origin;
        claims.expires = Now() + lifetime;
        return tokens_->Mint(claims);
    }

    // The token field carries either a minted token or, together with an application id, the
    // application's secret.
    static kovra::Authenticate Authenticate(const std::string& token, const std::string& applicationId = "") {
        kovra::Authenticate message;
        message.set_clientversion("v");
        message.set_deviceid("d");
        message.set_platform("ios");
        message.set_platformversion("1");
        message.set_authenticationtoken(token);
        // Left unset rather than set to an empty value, so the case with a secret but no
        // application id really sends a request without that field.
        if (!applicationId.empty()) {
            message.set_applicationid(applicationId);
        }
        return message;
    }

    // Handle stores the new session id in the connection, and the caller gets a copy of it. Each
    // call takes one more place in the handlers' session table, which counts towards the capacity.
    SignallingHandlers::Connection Session() {
        SignallingHandlers::Connection connection;
        EXPECT_EQ(Call<kovra::AuthenticateResponse>(connection, Authenticate(kSecret, kApplication)).status(), "ok");
        return connection;
    }

    // The token and the session id are separate arguments so that a case can let them disagree.
    // The direction, "upload" or "download", travels as an option of the offer description.
    static kovra::SetupStream Setup(const std::string& token, const std::string& sessionId,
                                    const std::string& direction, const std::string& origin = "") {
        kovra::SetupStream message;
        message.set_streamtoken(token);
        auto* create = message.mutable_createstream();
        create->set_sessionid(sessionId);
        // A subscriber may leave the origin out, in which case the handlers take it from the
        // token.
        if (!origin.empty()) {
            create->set_originstreamid(origin);
        }
        // The mutable accessor creates the description on first use and returns the same one
        // afterwards, so both lines fill a single description.
        create->mutable_createofferdescription()->set_streamid("");
        create->mutable_createofferdescription()->add_options(direction);
        return message;
    }

    // A published stream of a fresh session.
    std::string Publish(SignallingHandlers::Connection& connection) {
        // The connection must have been authenticated before, because its session id goes into
        // both the token and the request.
        const auto reply = Call<kovra::SetupStreamResponse>(
            connection, Setup(Token("stream", connection.sessionId), connection.sessionId, "upload"));
        EXPECT_EQ(reply.status(), "ok");
        return reply.createstreamresponse().streamid();
    }

    // Declared before handlers_, whose initialiser reads both tokens_ and legs_: members are
    // initialised in the order of declaration, so moving handlers_ up would hand it empty
    // pointers.
    std::shared_ptr<const DigestTokenAuthority> tokens_ = std::make_shared<const DigestTokenAuthority>(kApplication);
    // The fingerprint given here comes out in the offers as "a=fingerprint:sha-256 AB:CD", which
    // the publishing test looks for.
    std::shared_ptr<OfferOnlyLegs> legs_ = std::make_shared<OfferOnlyLegs>("sha-256 AB:CD");
    SignallingHandlers handlers_{Settings(), legs_, tokens_};
};

// Two ways in are accepted, a live token of type "auth" or the secret together with its
// application id. The refused rows each spoil one part of these: for example "secret-5f1d" differs
// from the real secret in its last character only.
TEST_F(SignallingHandlersTest, AuthenticatesWithAnAuthenticationTokenOrTheApplicationsCredentialsOnly) {
    const struct {
        const char* name;
        kovra::Authenticate message;
        const char* status;
    } cases[] = {
        {"authentication token", Authenticate(Token("auth", "")), "ok"},
        {"application id and secret", Authenticate(kSecret, kApplication), "ok"},
        {"wrong secret", Authenticate("secret-5f1d", kApplication), "unauthorized"},
        {"other application", Authenticate(kSecret, "app-2"), "unauthorized"},
        {"secret without application id", Authenticate(kSecret), "unauthorized"},
        {"stream token", Authenticate(Token("stream", "session-1")), "unauthorized"},
        {"expired token", Authenticate(Token("auth", "", "", -1)), "unauthorized"},
        {"token of another backend", Authenticate(DigestTokenAuthority(kApplication).Mint(OtherClaims())),
         "unauthorized"},
        {"opaque token", Authenticate("refused"), "unauthorized"},
    };
    for (const auto& testCase : cases) {
        // A new connection for each row, so that a session from an accepted row cannot leak into
        // the check of a refused one.
        SignallingHandlers::Connection connection;
        const auto reply = Call<kovra::AuthenticateResponse>(connection, testCase.message);
        EXPECT_EQ(reply.status(), testCase.status) << testCase.name;
        // The id kept in the connection and the id told to the client must agree, and a refusal
        // must leave both empty.
        EXPECT_EQ(connection.sessionId, reply.sessionid()) << testCase.name;
        EXPECT_EQ(reply.sessionid().empty(), std::string(testCase.status) != "ok") << testCase.name;
    }
}

TEST_F(SignallingHandlersTest, ReauthenticationKeepsAKnownSessionAndRefusalForgetsIt) {
    auto first = Session();
    auto message = Authenticate(kSecret, kApplication);
    // The session id is offered over a different connection, as a client would after reconnecting.
    // The handlers recognise it because sessions are kept in their own table, not only in the
    // connection that opened them.
    message.set_sessionid(first.sessionId);
    SignallingHandlers::Connection again;
    EXPECT_EQ(Call<kovra::AuthenticateResponse>(again, message).sessionid(), first.sessionId);
    // An id the handlers never gave out is not adopted, so a client cannot choose its own session
    // id.
    message.set_sessionid("session-99");
    EXPECT_NE(Call<kovra::AuthenticateResponse>(again, message).sessionid(), "session-99");
    // By now the connection holds a session from the calls above. A failed authentication has to
    // clear it, otherwise the connection could go on using the old session.
    EXPECT_EQ(Call<kovra::AuthenticateResponse>(again, Authenticate("wrong", kApplication)).status(), "unauthorized");
    EXPECT_TRUE(again.sessionId.empty());
}

TEST_F(SignallingHandlersTest, PublishSubscribeAndDestroyPushesTheEndToEverySession) {
    auto publisher = Session();
    auto message = Setup(Token("stream", publisher.sessionId), publisher.sessionId, "upload");
    // Two options with different outcomes: "detached" is repeated in the reply, while the
    // "rtt[http]=12" entry is accepted without being repeated.
    message.mutable_createstream()->add_options("detached");
    message.mutable_createstream()->add_options("rtt[http]=12");
    const auto upload = Call<kovra::SetupStreamResponse>(publisher, message);
    ASSERT_EQ(upload.status(), "ok");
    // A reference into upload, which therefore has to stay alive until the last use of created
    // near the end of the test.
    const auto& created = upload.createstreamresponse();
    EXPECT_EQ(created.status(), "ok");
    ASSERT_FALSE(created.streamid().empty());
    EXPECT_EQ(std::vector<std::string>(created.options().begin(), created.options().end()),
              std::vector<std::string>{"detached"});
    ASSERT_EQ(created.rtcconfiguration().iceservers_size(), 1);
    EXPECT_EQ(created.rtcconfiguration().iceservers(0).urls(0), "turn:turn.example.com:3478");
    EXPECT_EQ(created.rtcconfiguration().iceservers(0).credential(), "pass");
    const auto& offer = created.createofferdescriptionresponse();
    EXPECT_EQ(offer.status(), "ok");
    EXPECT_EQ(offer.sessiondescription().type(), kovra::offer);
    const auto& sdp = offer.sessiondescription().sdp();
    // The offer describes the backend's side. For an upload the backend receives, hence
    // "a=recvonly". Audio and video are the two bundled sections 0 and 1. Searching with the CRLF
    // included checks that each line ends there and has nothing appended.
    for (const char* line : {"v=0\r\n", "a=group:BUNDLE 0 1\r\n", "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\n",
                             "m=video 9 UDP/TLS/RTP/SAVPF 96\r\n", "a=fingerprint:sha-256 AB:CD\r\n",
                             "a=setup:actpass\r\n", "a=recvonly\r\n", "a=rtpmap:111 opus/48000/2\r\n"}) {
        EXPECT_NE(sdp.find(line), std::string::npos) << line << sdp;
    }
    EXPECT_EQ(sdp.find("a=sendonly"), std::string::npos);

    // The client's answer completes the exchange. The reply returns the same description, both
    // text and type, so even this two-line SDP comes back unchanged.
    kovra::SetRemoteDescription answer;
    answer.set_streamid(created.streamid());
    answer.mutable_sessiondescription()->set_type(kovra::answer);
    answer.mutable_sessiondescription()->set_sdp("v=0\r\ns=-\r\n");
    const auto applied = Call<kovra::SetRemoteDescriptionResponse>(publisher, answer);
    EXPECT_EQ(applied.status(), "ok");
    EXPECT_EQ(applied.sessiondescription().sdp(), "v=0\r\ns=-\r\n");
    EXPECT_EQ(applied.sessiondescription().type(), kovra::answer);

    auto viewer = Session();
    // The third argument names the publisher's stream, which makes this a token for subscribing to
    // exactly that stream.
    const auto token = Token("stream", viewer.sessionId, created.streamid());
    // The origin comes from the token when the request leaves it out.
    const auto download = Call<kovra::SetupStreamResponse>(viewer, Setup(token, viewer.sessionId, "download"));
    ASSERT_EQ(download.status(), "ok");
    const auto& watched = download.createstreamresponse();
    EXPECT_NE(watched.streamid(), created.streamid());
    // The direction is the reverse of the upload: the backend now sends and the viewer receives.
    EXPECT_NE(watched.createofferdescriptionresponse().sessiondescription().sdp().find("a=sendonly"),
              std::string::npos);

    kovra::DestroyStream destroy;
    destroy.set_streamid(created.streamid());
    destroy.set_reason("kovra-stop");
    FaultKnobs knobs;
    // Set to differ from the "kovra-stop" in the request, so the pushed reason shows which of the
    // two was used.
    knobs.endReason = "maintenance";
    // Another session cannot end the stream.
    EXPECT_EQ(Call<kovra::DestroyStreamResponse>(viewer, destroy).status(), "not-found");
    std::vector<SignallingHandlers::Push> pushes;
    EXPECT_EQ(Call<kovra::DestroyStreamResponse>(publisher, destroy, knobs, &pushes).status(), "ok");
    // One request by the publisher yields two pushes, one for its own stream and one for the
    // viewer's subscription to it. ASSERT, because the loop below indexes expected, which has two
    // entries.
    ASSERT_EQ(pushes.size(), 2u);
    // The order matters: the destroyed publication comes first, then the subscription. Each
    // session is told its own stream id, so the viewer hears of the stream it set up and not of
    // the origin.
    const struct {
        std::string sessionId;
        std::string streamId;
    } expected[] = {{publisher.sessionId, created.streamid()}, {viewer.sessionId, watched.streamid()}};
    for (size_t index = 0; index < pushes.size(); ++index) {
        EXPECT_EQ(pushes[index].sessionId, expected[index].sessionId);
        mq::Response response;
        // A push is wrapped in the same mq.Response envelope as a reply, so the frame is unwrapped
        // first and its payload parsed second.
        ASSERT_TRUE(response.ParseFromString(pushes[index].frame));
        EXPECT_EQ(response.type(), "kovra.StreamEnded");
        EXPECT_EQ(response.requestid(), "");
        kovra::StreamEnded ended;
        ASSERT_TRUE(ended.ParseFromString(response.payload()));
        EXPECT_EQ(ended.streamid(), expected[index].streamId);
        EXPECT_EQ(ended.reason(), "maintenance");
    }
    // Both streams are gone, and so is the subscription's leg.
    EXPECT_EQ(Call<kovra::DestroyStreamResponse>(viewer, destroy).status(), "not-found");
    // The earlier answer is reused with the viewer's stream id. It is refused although the viewer
    // never destroyed that stream, because a subscription ends along with its origin.
    answer.set_streamid(watched.streamid());
    EXPECT_EQ(Call<kovra::SetRemoteDescriptionResponse>(viewer, answer).status(), "not-found");
}

// A destroyed stream's own end carries the reason its session gave, its subscriptions' ends "ended"; a knob's
// reason replaces both.
TEST_F(SignallingHandlersTest, ADestroyedStreamEndsWithTheReasonItsSessionGaveUnlessAKnobSaysOtherwise) {
    const struct {
        const char* name;
        bool publisherDestroys;
        const char* reason;
        std::optional<std::string> knob;
        // For the destroyed stream, then for the subscription when the publication goes.
        std::vector<std::string> ended;
    } rows[] = {
        {"subscription stopped without data", false, "custom-no-data", std::nullopt, {"custom-no-data"}},
        {"publication stopped", true, "kovra-stop", std::nullopt, {"kovra-stop", "ended"}},
        {"publication stopped without a reason", true, "", std::nullopt, {"", "ended"}},
        {"knob over a subscription", false, "custom-no-data", "maintenance", {"maintenance"}},
        {"knob over a publication", true, "kovra-stop", "capacity", {"capacity", "capacity"}},
    };
    // The rows share one set of handlers, so sessions from earlier rows remain. Each row opens its
    // own publisher and viewer and looks only at the pushes of its own destroy request.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto publisher = Session();
        const auto origin = Publish(publisher);
        auto viewer = Session();
        const auto download = Call<kovra::SetupStreamResponse>(
            viewer, Setup(Token("stream", viewer.sessionId, origin), viewer.sessionId, "download"));
        ASSERT_EQ(download.status(), "ok");
        kovra::DestroyStream destroy;
        // Destroying the publication also ends the subscription, which gives two pushes;
        // destroying the subscription leaves the publication alone and gives one.
        destroy.set_streamid(row.publisherDestroys ? origin : download.createstreamresponse().streamid());
        destroy.set_reason(row.reason);
        FaultKnobs knobs;
        // An empty optional leaves the choice of reason to the handlers, while a value replaces
        // the reason in each push.
        knobs.endReason = row.knob;
        std::vector<SignallingHandlers::Push> pushes;
        // The request must come from the session that owns the stream, since another session would
        // get "not-found" and no stream would end.
        auto& destroyer = row.publisherDestroys ? publisher : viewer;
        EXPECT_EQ(Call<kovra::DestroyStreamResponse>(destroyer, destroy, knobs, &pushes).status(), "ok");
        std::vector<std::string> ended;
        for (const auto& push : pushes) {
            mq::Response response;
            kovra::StreamEnded message;
            // The order of the two operands matters: the payload exists only once the frame has
            // been parsed.
            ASSERT_TRUE(response.ParseFromString(push.frame) && message.ParseFromString(response.payload()));
            ended.push_back(message.reason());
        }
        // Comparing whole vectors checks count and order too. For "publication stopped" the pushes
        // must read "kovra-stop" and then "ended", because the viewer is not given the publisher's
        // reason.
        EXPECT_EQ(ended, row.ended);
    }
}

// The token, the request and the connection must name the same session, and the token's origin
// must fit the direction: none for an upload, the requested stream for a download.
TEST_F(SignallingHandlersTest, StreamSetUpNeedsAStreamTokenForThisSessionAndThisUse) {
    auto owner = Session();
    const auto origin = Publish(owner);
    auto viewer = Session();
    // Has never been through Session(), so it plays a client that asks for a stream before
    // authenticating.
    SignallingHandlers::Connection anonymous;
    // The rows hold pointers because several of them share the viewer's connection, which must
    // stay authenticated from row to row. A refused set-up does not end the session.
    const struct {
        const char* name;
        SignallingHandlers::Connection* connection;
        kovra::SetupStream message;
        const char* status;
    } cases[] = {
        {"no session", &anonymous, Setup(Token("stream", ""), "", "upload"), "unauthorized"},
        {"token of another session", &viewer, Setup(Token("stream", owner.sessionId), viewer.sessionId, "upload"),
         "unauthorized"},
        {"request naming another session", &viewer, Setup(Token("stream", viewer.sessionId), owner.sessionId, "upload"),
         "unauthorized"},
        {"authentication token", &viewer, Setup(Token("auth", viewer.sessionId), viewer.sessionId, "upload"),
         "unauthorized"},
        {"expired token", &viewer, Setup(Token("stream", viewer.sessionId, "", -1), viewer.sessionId, "upload"),
         "unauthorized"},
        {"subscribing token publishing", &viewer,
         Setup(Token("stream", viewer.sessionId, origin), viewer.sessionId, "upload"), "unauthorized"},
        {"publishing token subscribing", &viewer,
         Setup(Token("stream", viewer.sessionId), viewer.sessionId, "download", origin), "unauthorized"},
        {"token for another origin", &viewer,
         Setup(Token("stream", viewer.sessionId, "stream-77"), viewer.sessionId, "download", origin), "unauthorized"},
        {"origin that is no stream", &viewer,
         Setup(Token("stream", viewer.sessionId, "stream-77"), viewer.sessionId, "download"), "not-found"},
    };
    // The last two rows show the order of the checks. With "stream-77" in the token and another
    // origin in the request, the mismatch gives "unauthorized". Without an origin in the request
    // there is nothing to contradict the token, so the look-up runs and gives "not-found".
    for (const auto& testCase : cases) {
        const auto reply = Call<kovra::SetupStreamResponse>(*testCase.connection, testCase.message);
        EXPECT_EQ(reply.status(), testCase.status) << testCase.name;
        EXPECT_FALSE(reply.has_createstreamresponse()) << testCase.name;
    }
}

TEST_F(SignallingHandlersTest, ARemoteUriPublicationHasNoMedia) {
    auto connection = Session();
    auto message = Setup(Token("stream", connection.sessionId), connection.sessionId, "upload");
    // Clearing the offer description also removes the "upload" option that Setup put in it. The
    // source URI below is then what the request says about its media.
    message.mutable_createstream()->clear_createofferdescription();
    message.mutable_createstream()->set_sourceuri("rtmp://media.example.com/live");
    const auto reply = Call<kovra::SetupStreamResponse>(connection, message);
    EXPECT_EQ(reply.status(), "ok");
    EXPECT_FALSE(reply.createstreamresponse().streamid().empty());
    // The backend has no media to negotiate with this client, so the reply carries neither an
    // offer nor ICE servers, only the id of the new stream.
    EXPECT_FALSE(reply.createstreamresponse().has_createofferdescriptionresponse());
    EXPECT_FALSE(reply.createstreamresponse().has_rtcconfiguration());
}

TEST_F(SignallingHandlersTest, KnobsChangeTheReplyAsAsked) {
    auto connection = Session();
    const auto message = Setup(Token("stream", connection.sessionId), connection.sessionId, "upload");
    FaultKnobs word;
    // This word replaces the status for a request that would otherwise succeed, and it leaves out
    // the stream's part of the reply.
    word.statusWord = "busy";
    const auto refused = Call<kovra::SetupStreamResponse>(connection, message, word);
    EXPECT_EQ(refused.status(), "busy");
    EXPECT_FALSE(refused.has_createstreamresponse());
    // The word is not tied to one kind of request: the ping's answer carries it as well.
    EXPECT_EQ(Call<cluster::PingServiceResponse>(connection, cluster::PingService(), word).status(), "busy");

    FaultKnobs missing;
    missing.noStreamId = true;
    const auto withoutId = Call<kovra::SetupStreamResponse>(connection, message, missing);
    EXPECT_EQ(withoutId.status(), "ok");
    // Checked with has_streamid, because reading an unset protobuf string gives an empty one and
    // would not tell a missing field from an empty one. The status and the offer stay as they
    // would be, so only the id is missing.
    EXPECT_FALSE(withoutId.createstreamresponse().has_streamid());
    EXPECT_TRUE(withoutId.createstreamresponse().has_createofferdescriptionresponse());

    FaultKnobs broken;
    // The reply still has a description, but its text lacks the "v=0" with which an SDP has to
    // begin.
    broken.brokenOffer = true;
    const auto brokenOffer = Call<kovra::SetupStreamResponse>(connection, message, broken);
    EXPECT_EQ(
        brokenOffer.createstreamresponse().createofferdescriptionresponse().sessiondescription().sdp().find("v=0"),
        std::string::npos);
}

TEST_F(SignallingHandlersTest, SetUpFailsWithTheKnobsWordForItsFirstAttemptsOnly) {
    auto connection = Session();
    const auto message = Setup(Token("stream", connection.sessionId), connection.sessionId, "upload");
    FaultKnobs knobs;
    knobs.setupStreamStatusWord = "capacity";
    // With two failures asked for, attempts one and two get "capacity", and attempts three and
    // four get "ok". The same knobs are passed each time and are not changed here, so the attempts
    // already made have to be counted elsewhere.
    knobs.setupStreamFailures = 2;
    for (const char* expected : {"capacity", "capacity", "ok", "ok"}) {
        const auto reply = Call<kovra::SetupStreamResponse>(connection, message, knobs);
        EXPECT_EQ(reply.status(), expected);
        // A failed attempt must not hand out a stream, so the stream's part appears from the third
        // attempt on.
        EXPECT_EQ(reply.has_createstreamresponse(), std::string(expected) == "ok");
    }
}

TEST_F(SignallingHandlersTest, TokensAndListsNeedTheApplicationsCredentials) {
    auto connection = Session();
    // Published one after another, because the listing below is expected in this order.
    const auto first = Publish(connection);
    const auto second = Publish(connection);
    const auto third = Publish(connection);

    kovra::IssueAuthenticationToken issue;
    issue.set_applicationid(kApplication);
    issue.set_secret(kSecret);
    issue.add_capabilities("streaming");
    const auto issued = Call<kovra::IssueAuthenticationTokenResponse>(connection, issue);
    EXPECT_EQ(issued.status(), "ok");
    // Verified with the authority the handlers mint with, which shows both that the token is
    // genuine and that the asked capability is inside it.
    const auto claims = tokens_->Verify(issued.authenticationtoken(), Now());
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->type, "auth");
    EXPECT_EQ(claims->capabilities, std::vector<std::string>{"streaming"});
    // Only the secret changes, so the refusal cannot come from anything else, not even from the
    // connection, which still has its session.
    issue.set_secret("wrong");
    EXPECT_EQ(Call<kovra::IssueAuthenticationTokenResponse>(connection, issue).status(), "unauthorized");

    kovra::IssueStreamToken stream;
    stream.set_applicationid(kApplication);
    stream.set_secret(kSecret);
    stream.set_sessionid(connection.sessionId);
    // A stream token can be asked for only for an origin that exists; the id ends up in the
    // claims, which the check below reads back.
    stream.set_originstreamid(second);
    const auto streamToken = Call<kovra::IssueStreamTokenResponse>(connection, stream);
    EXPECT_EQ(streamToken.status(), "ok");
    EXPECT_EQ(tokens_->Verify(streamToken.streamtoken(), Now())->originStreamId, second);
    stream.set_originstreamid("stream-77");
    EXPECT_EQ(Call<kovra::IssueStreamTokenResponse>(connection, stream).status(), "not-found");
    // Removed before the session id is changed, so that the second "not-found" is due to the
    // unknown session and not to the unknown origin.
    stream.clear_originstreamid();
    stream.set_sessionid("session-77");
    EXPECT_EQ(Call<kovra::IssueStreamTokenResponse>(connection, stream).status(), "not-found");

    kovra::ListStreams list;
    list.set_applicationid(kApplication);
    list.set_secret(kSecret);
    // More than there is to list: ten asked for, three returned.
    list.set_length(10);
    const auto all = Call<kovra::ListStreamsResponse>(connection, list);
    ASSERT_EQ(all.streams_size(), 3);
    EXPECT_EQ(all.streams(0).streamid(), first);
    // The start is exclusive. Starting at the first stream with a length of 1 gives the second, so
    // a client can page by passing the last id it received.
    list.set_start(first);
    list.set_length(1);
    const auto page = Call<kovra::ListStreamsResponse>(connection, list);
    ASSERT_EQ(page.streams_size(), 1);
    EXPECT_EQ(page.streams(0).streamid(), second);
    list.set_secret("");
    EXPECT_EQ(Call<kovra::ListStreamsResponse>(connection, list).status(), "unauthorized");
    EXPECT_NE(third, second);
}

TEST_F(SignallingHandlersTest, TablesAreCapped) {
    // Its tables are its own, so the sessions of handlers_ do not count. Two places mean that
    // indexes 0 and 1 get "ok" and index 2 gets "capacity".
    SignallingHandlers small(Settings(2), legs_, tokens_);
    for (int index = 0; index < 3; ++index) {
        SignallingHandlers::Connection connection;
        // Handle is called directly because Call always goes to handlers_. None of the requests
        // names an earlier session, so each needs a new place in the table.
        const auto reply = small.Handle(connection, Request(Authenticate(kSecret, kApplication)), FaultKnobs());
        mq::Response response;
        kovra::AuthenticateResponse answer;
        ASSERT_TRUE(response.ParseFromString(reply.frame) && answer.ParseFromString(response.payload()));
        EXPECT_EQ(answer.status(), index < 2 ? "ok" : "capacity");
    }
}

TEST_F(SignallingHandlersTest, RequestsItCannotReadAreAnsweredWithAnError) {
    SignallingHandlers::Connection connection;
    mq::Request unknown;
    unknown.set_requestid("8");
    unknown.set_type("kovra.Teleport");
    unknown.set_payload("x");
    mq::Request garbled = Request(Authenticate("t"), "9");
    // In protobuf's variable-length integers a set high bit means that another byte follows. These
    // three bytes all have it set, so the first field tag never ends and parsing must fail,
    // although the type is one the handlers know.
    garbled.set_payload("\xff\xff\xff");
    for (const auto& [request, reason] : {std::pair{unknown, "unsupported"}, std::pair{garbled, "invalid-request"}}) {
        const auto reply = handlers_.Handle(connection, request, FaultKnobs());
        mq::Response response;
        mq::Error error;
        ASSERT_TRUE(response.ParseFromString(reply.frame) && error.ParseFromString(response.payload()));
        EXPECT_EQ(response.type(), "mq.Error");
        // The ids "8" and "9" differ from each other, so this shows that an error can still be
        // matched to the request that caused it.
        EXPECT_EQ(response.requestid(), request.requestid());
        EXPECT_EQ(error.reason(), reason);
    }
}

// Each confidential value contains the word "hidden", so one search over the described fields
// catches a leak of whichever it is. A new secret field added to a message needs such a value here
// too.
TEST(RequestDescriberTest, RecordsNoSecretOrToken) {
    kovra::Authenticate authenticate;
    authenticate.set_authenticationtoken("DIGEST:hidden-1");
    authenticate.set_applicationid("app-1");
    kovra::SetupStream setup;
    setup.set_streamtoken("DIGEST:hidden-2");
    setup.mutable_createstream()->set_sessionid("session-1");
    kovra::IssueStreamToken issue;
    issue.set_secret("hidden-3");
    issue.set_sessionid("session-1");
    kovra::ListStreams list;
    list.set_secret("hidden-4");
    kovra::IssueAuthenticationToken token;
    token.set_secret("hidden-5");
    // For a type the describer does not know, it cannot tell which part of the payload is
    // confidential, so nothing of the payload may show up in the record.
    mq::Request unknown;
    unknown.set_type("chat.JoinRoom");
    unknown.set_payload("hidden-6");
    const std::vector<mq::Request> requests = {Request(authenticate), Request(setup), Request(issue),
                                               Request(list),         Request(token), unknown};
    for (const auto& request : requests) {
        const auto record = RequestDescriber::Describe(request);
        EXPECT_EQ(record.type, request.type());
        EXPECT_EQ(record.fields.find("hidden"), std::string::npos) << record.fields;
    }
    // The whole text is compared: the token is masked, the application id stays readable, and the
    // unset platform and apiVersion appear with their default values.
    EXPECT_EQ(RequestDescriber::Describe(Request(authenticate)).fields,
              "authenticationToken=*** applicationId=app-1 platform= apiVersion=0");
    EXPECT_EQ(RequestDescriber::Describe(Request(setup)).fields, "streamToken=*** sessionId=session-1");
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
