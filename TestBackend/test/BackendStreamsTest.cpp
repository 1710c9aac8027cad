/*
 * Tests the signalling handlers by calling them directly, with serialized requests and no socket.
 * Each test opens sessions with Session, mints stream tokens with Token, builds set-up messages
 * with Remote or Local and sends them through Call, which unpacks the typed answer. The handlers
 * and the tests share one token authority, so the tests can mint tokens that are accepted as well
 * as ones that must be refused. The backend's own actions, such as ending a stream, are called on
 * the handlers, and their pushes are read back as frames.
 */
#include "OfferOnlyLegs.h"
#include "SignallingHandlers.h"

#include "kovra.pb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {
namespace {

// The fixture's settings and the sessions' authentication both use these two values; the
// application id also goes to the token authority.
constexpr const char* kBackendStreamsApplication = "app-1";
constexpr const char* kBackendStreamsSecret = "secret-5f1c";

// Wall-clock milliseconds since the epoch, the base for the expiry put into token claims.
int64_t BackendStreamsNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Remote publishing that checks its token's capability, subscribers' offers naming a playlist, and
// streams that the backend itself ends.
class BackendStreamsTest : public ::testing::Test {
protected:
    // The capacity of 4 is small enough for a test to overflow the record of publications, and it
    // bounds the streams alive at one time as well, so tests that set up many must end them as
    // they go.
    static SignallingHandlers::Settings Settings() {
        SignallingHandlers::Settings settings;
        settings.applicationId = kBackendStreamsApplication;
        settings.secret = kBackendStreamsSecret;
        settings.capacity = 4;
        settings.remotePublishingNeedsPublishUri = true;
        return settings;
    }

    // Wraps the message as a client's frame would carry it: the protobuf type name says what the
    // payload is, and the payload is the serialized message. The request id is the same for every
    // call, as each reply is taken straight from the return value and needs no matching. The fault
    // knobs are left at their defaults.
    SignallingHandlers::Reply Handle(SignallingHandlers::Connection& connection,
                                     const google::protobuf::MessageLite& message) {
        mq::Request request;
        request.set_requestid("9");
        request.set_type(message.GetTypeName());
        request.set_payload(message.SerializeAsString());
        return handlers_.Handle(connection, request, FaultKnobs());
    }

    // Sends the message and unpacks the reply in two steps, the envelope first and then its
    // payload as Answer. The checks are EXPECT rather than ASSERT because gtest's fatal assertions
    // need a function that returns void; after a mismatch the caller therefore goes on with
    // whatever could be parsed.
    template <typename Answer>
    Answer Call(SignallingHandlers::Connection& connection, const google::protobuf::MessageLite& message) {
        mq::Response response;
        EXPECT_TRUE(response.ParseFromString(Handle(connection, message).frame));
        EXPECT_EQ(response.type(), Answer().GetTypeName());
        Answer answer;
        EXPECT_TRUE(answer.ParseFromString(response.payload()));
        return answer;
    }

    // Authenticates a new connection and hands it back. The handlers get the connection by
    // reference, so later calls must pass the same object to act as this session, and tokens are
    // minted for its sessionId.
    SignallingHandlers::Connection Session() {
        kovra::Authenticate message;
        message.set_clientversion("v");
        message.set_deviceid("d");
        message.set_platform("ios");
        message.set_platformversion("1");
        message.set_authenticationtoken(kBackendStreamsSecret);
        message.set_applicationid(kBackendStreamsApplication);
        SignallingHandlers::Connection connection;
        EXPECT_EQ(Call<kovra::AuthenticateResponse>(connection, message).status(), "ok");
        return connection;
    }

    // Mints a stream token with the given authority, which need not be the handlers' own. An empty
    // origin is for publishing, a stream's id for subscribing to that stream. The lifetime is in
    // milliseconds from now, and -1 gives a token that has already expired.
    static std::string Token(const DigestTokenAuthority& authority, const std::string& sessionId,
                             const std::vector<std::string>& capabilities, const std::string& origin = "",
                             int64_t lifetime = 60000) {
        TokenClaims claims;
        claims.type = "stream";
        claims.sessionId = sessionId;
        claims.originStreamId = origin;
        claims.capabilities = capabilities;
        claims.expires = BackendStreamsNow() + lifetime;
        return authority.Mint(claims);
    }

    // A remote publication as the session sends it: the connect options as its tags, the stream options in
    // the options field.
    static kovra::SetupStream Remote(const std::string& token, const std::string& sessionId,
                                     const std::vector<std::string>& connectOptions,
                                     const std::vector<std::string>& streamOptions = {"rtt[http]=12"}) {
        kovra::SetupStream message;
        message.set_streamtoken(token);
        auto* create = message.mutable_createstream();
        create->set_sessionid(sessionId);
        create->set_sourceuri("rtmp://media.example.com/live/cam");
        for (const auto& option : streamOptions) {
            create->add_options(option);
        }
        for (const auto& option : connectOptions) {
            create->add_remotetags(option);
        }
        return message;
    }

    // Builds the set-up of a stream that the session sends ("upload") or receives ("download").
    // The message does not name the stream to subscribe to: that comes only from the origin in the
    // token, so a download needs a token minted with one.
    static kovra::SetupStream Local(const std::string& token, const std::string& sessionId,
                                    const std::string& direction) {
        kovra::SetupStream message;
        message.set_streamtoken(token);
        auto* create = message.mutable_createstream();
        create->set_sessionid(sessionId);
        create->mutable_createofferdescription()->set_streamid("");
        create->mutable_createofferdescription()->add_options(direction);
        return message;
    }

    // Declared before handlers_, which takes it in its initializer: members are initialized in the
    // order of their declaration.
    std::shared_ptr<const DigestTokenAuthority> tokens_ =
        std::make_shared<const DigestTokenAuthority>(kBackendStreamsApplication);
    SignallingHandlers handlers_{Settings(), std::make_shared<OfferOnlyLegs>("sha-256 AB:CD"), tokens_};
};

// The refused tokens come first and the valid one last, each sent with the same options. The
// single record and the id "stream-1" at the end then show that a refused set-up leaves no record
// and uses up no stream id.
TEST_F(BackendStreamsTest, ARemotePublicationNeedsAPublishUriTokenOfThisBackendAndRecordsItsConnectOptions) {
    auto publisher = Session();
    // Has the same application id as the fixture's authority but is another instance; its tokens
    // must be refused all the same, so a matching application id is not enough.
    const DigestTokenAuthority otherBackend(kBackendStreamsApplication);
    const DigestTokenAuthority otherApplication("app-2");
    const std::vector<std::string> publishUri = {"streaming", "publish-uri"};
    const struct {
        const char* name;
        std::string token;
        const char* status;
    } cases[] = {
        {"no capability", Token(*tokens_, publisher.sessionId, {}), "unauthorized"},
        {"other capabilities", Token(*tokens_, publisher.sessionId, {"streaming", "publish"}), "unauthorized"},
        {"minted by another backend", Token(otherBackend, publisher.sessionId, publishUri), "unauthorized"},
        {"of another application", Token(otherApplication, publisher.sessionId, publishUri), "unauthorized"},
        {"expired", Token(*tokens_, publisher.sessionId, publishUri, "", -1), "unauthorized"},
        {"bound to an origin", Token(*tokens_, publisher.sessionId, publishUri, "stream-1"), "unauthorized"},
        {"publish-uri", Token(*tokens_, publisher.sessionId, publishUri), "ok"},
    };
    const std::vector<std::string> options = {"room-id=room-9", "publisher-capability=streaming",
                                              "source-uri-video-fps=30"};
    // Two options with different outcomes: the answer returns "detached" but not "rtt[http]=12",
    // while the record keeps both.
    const std::vector<std::string> streamOptions = {"rtt[http]=12", "detached"};
    for (const auto& testCase : cases) {
        const auto reply = Call<kovra::SetupStreamResponse>(
            publisher, Remote(testCase.token, publisher.sessionId, options, streamOptions));
        EXPECT_EQ(reply.status(), testCase.status) << testCase.name;
        if (reply.status() == "ok") {
            EXPECT_EQ(std::vector<std::string>(reply.createstreamresponse().options().begin(),
                                               reply.createstreamresponse().options().end()),
                      std::vector<std::string>{"detached"});
        }
    }
    // Only the publication that was set up is recorded, with its options as sent.
    const auto publications = handlers_.GetRemotePublications();
    // An ASSERT, since the lines below index the first element.
    ASSERT_EQ(publications.size(), 1u);
    EXPECT_EQ(publications[0].streamId, "stream-1");
    EXPECT_EQ(publications[0].sessionId, publisher.sessionId);
    EXPECT_EQ(publications[0].sourceUri, "rtmp://media.example.com/live/cam");
    EXPECT_EQ(publications[0].connectOptions, options);
    EXPECT_EQ(publications[0].streamOptions, streamOptions);
    // The message carries the connect options as remote tags, so the record's connectOptions and
    // tags both equal the list as sent, order included.
    EXPECT_EQ(publications[0].tags, options);
    EXPECT_EQ(publications[0].capabilities, publishUri);

    // A local publication needs no such capability.
    EXPECT_EQ(Call<kovra::SetupStreamResponse>(
                  publisher, Local(Token(*tokens_, publisher.sessionId, {}), publisher.sessionId, "upload"))
                  .status(),
              "ok");
}

// Six publications, "n=0" to "n=5", go into a record that holds 4. The first two are dropped,
// which leaves "n=2" at the front and "n=5" at the back.
TEST_F(BackendStreamsTest, TheRecordOfRemotePublicationsKeepsTheLatestUpToTheCapacity) {
    auto publisher = Session();
    const auto token = Token(*tokens_, publisher.sessionId, {"publish-uri"});
    std::vector<std::string> ids;
    for (int index = 0; index < 6; ++index) {
        const auto reply = Call<kovra::SetupStreamResponse>(
            publisher, Remote(token, publisher.sessionId, {"n=" + std::to_string(index)}));
        if (reply.status() == "ok") {
            ids.push_back(reply.createstreamresponse().streamid());
        }
        // Ended at once, so that the stream table has room for the next.
        std::vector<SignallingHandlers::Push> pushes;
        // Ending the stream does not take its publication out of the record: the four kept below
        // all belong to streams that have ended.
        handlers_.TryEndStream(reply.createstreamresponse().streamid(), "ended", &pushes);
    }
    // Checked first because the expected front and back hold only if all six were set up.
    ASSERT_EQ(ids.size(), 6u);
    const auto publications = handlers_.GetRemotePublications();
    ASSERT_EQ(publications.size(), 4u);
    EXPECT_EQ(publications.front().connectOptions, std::vector<std::string>{"n=2"});
    EXPECT_EQ(publications.back().connectOptions, std::vector<std::string>{"n=5"});
}

// Two subscriptions are made, one while the playlist is set and one after it is stopped. Neither
// is ended; with the publication they make three streams, within the capacity of 4.
TEST_F(BackendStreamsTest, SubscriptionsToAStreamWithAPlaylistOfferItInEveryMediaSection) {
    auto publisher = Session();
    auto viewer = Session();
    const auto upload = Call<kovra::SetupStreamResponse>(
        publisher, Local(Token(*tokens_, publisher.sessionId, {}), publisher.sessionId, "upload"));
    const auto origin = upload.createstreamresponse().streamid();
    // The colons, the question mark and the equals sign in the URI must come through unchanged, as
    // the whole line is compared below.
    const std::string uri = "https://cdn.example.com/live/show/playlist.m3u8?token=a:b";

    EXPECT_FALSE(handlers_.TryOfferPlaylist(origin, "https://cdn.example.com/a b.m3u8"));
    // A line break in the URI would end the attribute and let the rest stand in the offer as a
    // line of its own, here "a=sendrecv".
    EXPECT_FALSE(handlers_.TryOfferPlaylist(origin, "https://cdn.example.com/a.m3u8\r\na=sendrecv"));
    ASSERT_TRUE(handlers_.TryOfferPlaylist(origin, uri));
    // Sets up a new subscription on each call and returns its offer, so the text reflects the
    // playlist as it is at that moment.
    const auto subscribe = [&] {
        return Call<kovra::SetupStreamResponse>(
                   viewer, Local(Token(*tokens_, viewer.sessionId, {}, origin), viewer.sessionId, "download"))
            .createstreamresponse()
            .createofferdescriptionresponse()
            .sessiondescription()
            .sdp();
    };
    const auto offer = subscribe();
    const std::string line = "a=x-playlist:" + uri + "\r\n";
    // One section for audio and one for video. CountOf matches anywhere in the text, so a URI that
    // itself contains "m=" would upset this count.
    EXPECT_EQ(CountOf(offer, "m="), 2u) << offer;
    EXPECT_EQ(CountOf(offer, line), 2u) << offer;
    // Within its section, after the section's media and connection lines.
    EXPECT_LT(offer.find("m=audio"), offer.find(line));
    // The last playlist line is searched from the end, as a search from the start would find the
    // one already checked against the audio section.
    EXPECT_LT(offer.find("m=video"), offer.rfind(line));
    // The first playlist attribute in the offer is the expected line itself, so no other one comes
    // before it.
    EXPECT_EQ(offer.find("a=x-playlist"), offer.find(line));

    // The publisher's own offer never carries it, and an empty URI stops it.
    EXPECT_EQ(
        upload.createstreamresponse().createofferdescriptionresponse().sessiondescription().sdp().find("x-playlist"),
        std::string::npos);
    ASSERT_TRUE(handlers_.TryOfferPlaylist(origin, ""));
    EXPECT_EQ(subscribe().find("x-playlist"), std::string::npos);
}

// Each reason gets a new publication and a new subscription from the same two sessions. As the end
// of the publication removes both streams, the next round starts with none left over.
TEST_F(BackendStreamsTest, TheBackendEndsAPublicationWithItsSubscriptionsForAnyReason) {
    auto publisher = Session();
    auto viewer = Session();
    for (const std::string reason : {"maintenance", "censored", "custom-no-data"}) {
        const auto upload = Call<kovra::SetupStreamResponse>(
            publisher, Local(Token(*tokens_, publisher.sessionId, {}), publisher.sessionId, "upload"));
        const auto origin = upload.createstreamresponse().streamid();
        const auto watch = Call<kovra::SetupStreamResponse>(
            viewer, Local(Token(*tokens_, viewer.sessionId, {}, origin), viewer.sessionId, "download"));
        ASSERT_EQ(watch.status(), "ok") << reason;

        std::vector<SignallingHandlers::Push> pushes;
        ASSERT_TRUE(handlers_.TryEndStream(origin, reason, &pushes)) << reason;
        ASSERT_EQ(pushes.size(), 2u) << reason;
        // The publisher is told first, then the viewer. Each is given the id of its own stream:
        // the viewer sees the id of its subscription, not that of the publication it was watching.
        const std::pair<std::string, std::string> expected[] = {
            {publisher.sessionId, origin}, {viewer.sessionId, watch.createstreamresponse().streamid()}};
        for (size_t index = 0; index < pushes.size(); ++index) {
            EXPECT_EQ(pushes[index].sessionId, expected[index].first);
            mq::Response response;
            ASSERT_TRUE(response.ParseFromString(pushes[index].frame));
            EXPECT_EQ(response.type(), "kovra.StreamEnded");
            kovra::StreamEnded ended;
            ASSERT_TRUE(ended.ParseFromString(response.payload()));
            EXPECT_EQ(ended.streamid(), expected[index].second);
            EXPECT_EQ(ended.reason(), reason);
        }
        // Both are gone: a second end and the publisher's own destroy find nothing.
        std::vector<SignallingHandlers::Push> again;
        EXPECT_FALSE(handlers_.TryEndStream(origin, reason, &again));
        EXPECT_TRUE(again.empty());
        kovra::DestroyStream destroy;
        destroy.set_streamid(origin);
        destroy.set_reason("ended");
        EXPECT_EQ(Call<kovra::DestroyStreamResponse>(publisher, destroy).status(), "not-found");
    }
}

// Plays sequences on one of two publications and subscribes to both by turns, so that a word used
// up by the wrong stream would show as a wrong status. Both publications stay up throughout and
// take two of the four places in the stream table.
TEST_F(BackendStreamsTest, StatusSequencesPlayOnTheSetUpsOfTheirOwnStreamOnly) {
    auto publisher = Session();
    auto viewer = Session();
    // Returns the new stream's id, which is empty when the set-up is refused, since the answer
    // then carries none.
    const auto publish = [&] {
        return Call<kovra::SetupStreamResponse>(
                   publisher, Local(Token(*tokens_, publisher.sessionId, {}), publisher.sessionId, "upload"))
            .createstreamresponse()
            .streamid();
    };
    const auto first = publish();
    const auto second = publish();
    // Returns the status of one set-up. A subscription that succeeds is ended at once by its own
    // id, which leaves the publication in place and frees its slot; the cases together make far
    // more subscriptions than the table holds.
    const auto subscribe = [&](const std::string& origin, bool validToken = true) {
        const auto token = validToken ? Token(*tokens_, viewer.sessionId, {}, origin)
                                      : Token(*tokens_, viewer.sessionId, {}, origin, -1);
        const auto reply = Call<kovra::SetupStreamResponse>(viewer, Local(token, viewer.sessionId, "download"));
        if (reply.status() == "ok") {
            std::vector<SignallingHandlers::Push> pushes;
            EXPECT_TRUE(handlers_.TryEndStream(reply.createstreamresponse().streamid(), "ended", &pushes));
        }
        return reply.status();
    };
    const struct {
        const char* name;
        std::vector<std::string> words;
    } cases[] = {
        {"401 then ok", {"unauthorized", "ok"}},
        {"a run of 429", {"rate-limited", "rate-limited", "rate-limited"}},
        {"a run of 503", {"capacity", "capacity"}},
        {"a run of 504", {"timeout", "timeout"}},
        {"599", {"not-ready"}},
        {"ok between failures", {"timeout", "ok", "timeout"}},
    };
    for (const auto& testCase : cases) {
        // For "timeout", "ok", "timeout" the subscriptions to the first stream must answer just
        // so, and then "ok" once the words have run out. An "ok" in the middle uses up its place
        // like any other word, or the second "timeout" would come one call early.
        handlers_.PlaySetupStatuses(first, testCase.words);
        // A refused token uses up no word.
        EXPECT_EQ(subscribe(first, false), "unauthorized") << testCase.name;
        for (const auto& word : testCase.words) {
            // Set up before each word is played: the other stream must answer "ok" and leave the
            // first one's sequence where it was.
            EXPECT_EQ(subscribe(second), "ok") << testCase.name;
            EXPECT_EQ(subscribe(first), word) << testCase.name;
        }
        // Shows that the sequence is used up, so the next case starts with no words left from this
        // one.
        EXPECT_EQ(subscribe(first), "ok") << testCase.name;
    }

    // Publications have a sequence of their own; an empty list stops one.
    handlers_.PlaySetupStatuses("", {"capacity"});
    // The one word is spent on this set-up, which yields no stream id; the next publication goes
    // through as usual.
    EXPECT_EQ(publish(), "");
    EXPECT_FALSE(publish().empty());
    handlers_.PlaySetupStatuses(first, {"timeout"});
    // Replaces the list set just before rather than adding to it, so the "timeout" is not played.
    handlers_.PlaySetupStatuses(first, {});
    EXPECT_EQ(subscribe(first), "ok");
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
