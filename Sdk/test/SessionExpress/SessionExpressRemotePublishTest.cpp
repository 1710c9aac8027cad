/*
 * Covers publishing in which the session is handed a stream URI instead of media. One table checks
 * how the options become an ordered list of connect option strings, without any session. The tests
 * on the fixture then run PublishRemote against a scripted session and an admin server, comparing
 * the token, the values and the capabilities each of them was given. The rest deals with how long
 * a publication lives compared with its handle, and with refused options and repeated timeouts.
 */
#include "SessionExpressFixture.h"

#include "Api/Express/PublishRemoteOptions.h"
#include "Api/Express/PublishRemoteOptionsBuilder.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <boost/optional.hpp>

#include <cmath>
#include <limits>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using tavrin::test::WaitUntil;
using ::testing::_;

// Lets a row describe its options as a function on the real builder. The result is cast to the
// concrete options type; an object of another type would come out as null and not throw.
std::shared_ptr<const api::express::PublishRemoteOptions> RemoteOptions(
    const std::function<void(api::express::PublishRemoteOptionsBuilder*)>& configure) {
    api::express::PublishRemoteOptionsBuilder builder;
    configure(&builder);
    return std::dynamic_pointer_cast<const api::express::PublishRemoteOptions>(builder.BuildPublishRemoteOptions());
}

TEST(SessionExpressConnectOptionsTest, OptionsCapabilitiesAndSourceSettingsInTheirOrder) {
    using Builder = api::express::PublishRemoteOptionsBuilder;
    struct Row {
        const char* name;
        std::function<void(Builder*)> configure;
        std::vector<std::string> expected;
    };
    // Rates are written with up to 17 significant digits, so 29.97 becomes 29.969999999999999 and
    // 1e300 becomes 1.0000000000000001e+300, while 30 and 0.5 stay short. Values are passed on
    // unchecked: a preroll of -1, not-a-number and infinity all appear as text.
    const Row rows[] = {
        {"all settings",
         [](Builder* b) {
             b->WithConnectOptions({"a=b"})
                 .WithExactFrameRateConstraint(30)
                 .WithMaximumFrameRateConstraint(29.97)
                 .WithPrerollSkipDuration(std::chrono::milliseconds(500));
         },
         {"a=b", "source-uri-video-fps=30", "source-uri-video-fps-max=29.969999999999999",
          "source-uri-preroll-skip-duration=500"}},
        {"negative preroll",
         [](Builder* b) { b->WithPrerollSkipDuration(std::chrono::milliseconds(-1)); },
         {"source-uri-preroll-skip-duration=-1"}},
        {"publisher capabilities only, repeats kept",
         [](Builder* b) {
             // The filter is case-sensitive and keeps order and repeats: of these six, "foo",
             // "Streaming" and "publish-uri" are dropped, leaving streaming, hd, streaming.
             b->WithCapabilities({"streaming", "foo", "Streaming", "hd", "streaming", "publish-uri"});
         },
         {"publisher-capability=streaming", "publisher-capability=hd", "publisher-capability=streaming"}},
        {"half and huge rates",
         [](Builder* b) { b->WithExactFrameRateConstraint(0.5).WithMaximumFrameRateConstraint(1e300); },
         {"source-uri-video-fps=0.5", "source-uri-video-fps-max=1.0000000000000001e+300"}},
        {"not a number and infinity",
         [](Builder* b) {
             b->WithExactFrameRateConstraint(std::numeric_limits<double>::quiet_NaN())
                 .WithMaximumFrameRateConstraint(-std::numeric_limits<double>::infinity());
         },
         {"source-uri-video-fps=nan", "source-uri-video-fps-max=-inf"}},
        {"nothing", [](Builder*) {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(api::express::KovraExpress::GetRemotePublishConnectOptions(RemoteOptions(row.configure)),
                  row.expected);
    }
    // Pins the size of the list, so adding or removing a capability fails here until the number is
    // changed too.
    EXPECT_EQ(api::express::kConnectOptionCapabilities.size(), 12u);
}

class SessionExpressRemotePublishTest : public SessionExpressFixture {
protected:
    // Same order as in any test on this fixture: the base first, then the express object, then the
    // connection.
    void SetUp() override {
        SessionExpressFixture::SetUp();
        CreateExpress();
        GoOnline();
    }

    SessionExpressAnswers answers_;
};

TEST_F(SessionExpressRemotePublishTest, FlowsAsATable) {
    using Builder = api::express::PublishRemoteOptionsBuilder;
    struct Row {
        const char* name;
        std::function<void(Builder*)> configure;
        std::vector<RequestStatus> session;
        RequestStatus expected;
        // The kind of session call and its token and values; no kind: not called.
        const char* kind;
        // Compared only when kind is set; the row that never reaches the session leaves it empty.
        const char* token;
        // The stream URI comes first, followed by the connect options made from the same settings.
        std::vector<std::string> values;
        // The capabilities the admin client was asked for; none: not asked.
        boost::optional<std::vector<std::string>> tokenCapabilities;
        size_t assertions;
    };
    // The admin client and the session see different capabilities. {"streaming", "foo"} is sent to
    // the admin client as streaming, foo, publish-uri, with publish-uri appended only if it is
    // missing, while the session gets just publisher-capability=streaming. A supplied token means
    // no admin request, unless the session refuses it: then one request is made and the second
    // attempt carries the new token.
    const Row rows[] = {
        {"admin token with publish-uri added",
         [](Builder* b) {
             b->WithStreamUri("rtmp://media.example.com/live/one").WithCapabilities({"streaming", "foo"});
         },
         {},
         RequestStatus::kOk,
         "remote",
         "stream-token-session-7",
         {"rtmp://media.example.com/live/one", "publisher-capability=streaming"},
         std::vector<std::string>{"streaming", "foo", "publish-uri"},
         0},
        {"publish-uri not added twice",
         [](Builder* b) { b->WithStreamUri("rtmp://media.example.com/live/one").WithCapabilities({"publish-uri"}); },
         {},
         RequestStatus::kOk,
         "remote",
         "stream-token-session-7",
         {"rtmp://media.example.com/live/one"},
         std::vector<std::string>{"publish-uri"},
         0},
        {"given token, detached",
         [](Builder* b) {
             b->WithStreamUri("rtmp://media.example.com/live/one").WithStreamToken("supplied").WithDetachedPublisher();
         },
         {},
         RequestStatus::kOk,
         "detached",
         "supplied",
         {"rtmp://media.example.com/live/one"},
         boost::none,
         0},
        {"no stream URI",
         [](Builder* b) { b->WithStreamToken("supplied"); },
         {},
         RequestStatus::kBadRequest,
         nullptr,
         "",
         {},
         boost::none,
         1},
        {"new token after unauthorized",
         [](Builder* b) { b->WithStreamUri("rtmp://media.example.com/live/one").WithStreamToken("supplied"); },
         {RequestStatus::kUnauthorized},
         RequestStatus::kOk,
         "remote",
         "stream-token-session-7",
         {"rtmp://media.example.com/live/one"},
         std::vector<std::string>{"publish-uri"},
         0},
        {"session not started",
         [](Builder* b) { b->WithStreamUri("rtmp://media.example.com/live/one").WithStreamToken("supplied"); },
         {RequestStatus::kNotStarted},
         RequestStatus::kNotStarted,
         "remote",
         "supplied",
         {"rtmp://media.example.com/live/one"},
         boost::none,
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const tavrin::test::ExpectedDebugAssertions assertions;
        answers_.Clear();
        // The server keeps the requests of earlier rows, so each row is judged by the difference
        // from this count.
        const size_t adminRequests = server_->CountRequests();
        script_->Script("remote", row.session);
        express_->PublishRemote(RemoteOptions(row.configure), answers_.Publication());
        // No time has to be advanced even for the unauthorized row: the attempt with a new token
        // does not sit out a back-off.
        ASSERT_TRUE(WaitUntil([&] { return answers_.Count() == 1; }));
        EXPECT_EQ(answers_.Get(1).status, row.expected);
        EXPECT_EQ(answers_.Get(1).handle != nullptr, row.expected == RequestStatus::kOk);
        if (row.kind) {
            // Only the last request is compared, which after a retry is the one with the replaced
            // token.
            const auto requests = script_->Requests(row.kind);
            ASSERT_FALSE(requests.empty());
            EXPECT_EQ(requests.back().token, row.token);
            EXPECT_EQ(requests.back().values, row.values);
        }
        if (row.tokenCapabilities) {
            // Exactly one new request, which also ensures that the last body read below belongs to
            // this row.
            ASSERT_EQ(server_->CountRequests(), adminRequests + 1);
            const auto& body = *server_->Requests().back().json;
            std::vector<std::string> capabilities;
            for (const auto& capability : body["capabilities"].GetArray()) {
                capabilities.emplace_back(capability.GetString());
            }
            // Compares order as well as content, so publish-uri has to be at the end when it was
            // added.
            EXPECT_EQ(capabilities, *row.tokenCapabilities);
        } else {
            EXPECT_EQ(server_->CountRequests(), adminRequests);
        }
        EXPECT_EQ(assertions.Count(), row.assertions);
        EXPECT_EQ(express_->GetPendingJobCount(), 0u);
    }
}

TEST_F(SessionExpressRemotePublishTest, ADetachedPublicationOutlivesItsHandleAndAnAttachedOneStopsWithIt) {
    for (const bool detached : {false, true}) {
        SCOPED_TRACE(detached ? "detached" : "attached");
        answers_.Clear();
        express_->PublishRemote(RemoteOptions([detached](api::express::PublishRemoteOptionsBuilder* b) {
                                    b->WithStreamUri("rtmp://media.example.com/live/one").WithStreamToken("supplied");
                                    if (detached) {
                                        b->WithDetachedPublisher();
                                    }
                                }),
                                answers_.Publication());
        ASSERT_TRUE(WaitUntil([&] { return answers_.Count() == 1; }));
        // A copy, which keeps the mock publisher alive after the handle is gone, so that its
        // expectation can still be checked.
        const auto publication = LastPublication();
        // Must be set before the handle is released, since releasing it is what triggers the call:
        // one Stop("ended") for an attached publication, none for a detached one.
        EXPECT_CALL(*publication.publisher, Stop("ended")).Times(detached ? 0 : 1);
        // Drops the recorded answer and with it the handle. The expectation is then verified
        // inside the loop, so each pass is judged by itself.
        answers_.Clear();
        ::testing::Mock::VerifyAndClearExpectations(publication.publisher.get());
    }
}

TEST_F(SessionExpressRemotePublishTest, WrongOptionsAndASecondTimeoutInARowReachTheCallback) {
    {
        const tavrin::test::ExpectedDebugAssertions assertions;
        express_->PublishRemote(nullptr, answers_.Publication());
        // Read without waiting, as null options have to be answered before PublishRemote returns.
        ASSERT_EQ(answers_.Count(), 1u);
        EXPECT_EQ(answers_.Get(1).status, RequestStatus::kBadRequest);
        EXPECT_EQ(assertions.CountContaining("Publish options are of wrong type"), 1u);
    }
    // Starts the numbering over, so the answer awaited below is that of the second call.
    answers_.Clear();
    const tavrin::test::CapturingLogSink log;
    // The first timeout is retried and the second in a row ends the call, which makes two session
    // requests and a single callback.
    script_->Script("remote", {RequestStatus::kTimeout, RequestStatus::kTimeout});
    express_->PublishRemote(
        RemoteOptions([](api::express::PublishRemoteOptionsBuilder* b) {
            b->WithStreamUri("rtmp://media.example.com/live/one").WithStreamToken("secret-token-value");
        }),
        answers_.Publication());
    ASSERT_TRUE(AdvanceUntil([&] { return answers_.Count() == 1; }));
    EXPECT_EQ(answers_.Get(1).status, RequestStatus::kTimeout);
    EXPECT_EQ(script_->Requests("remote").size(), 2u);
    EXPECT_TRUE(log.Contains("PublishRemote: [PublishRemoteOptions[Capabilities="));
    // Attempts are numbered from 0, so RetryAttempt=1 is the retry after the first timeout. The
    // token use is still UseIfProvided, because a timeout does not discard the supplied token.
    EXPECT_TRUE(log.Contains("RetryOptions[RetryAttempt=1, ExistingStreamTokenUse=UseIfProvided]"));
    EXPECT_FALSE(log.Contains("secret-token-value"));
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
