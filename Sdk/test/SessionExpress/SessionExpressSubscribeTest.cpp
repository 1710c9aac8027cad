/*
 * Runs Subscribe against a scripted session and checks the tokens used, the retries made, the
 * restarts after a stream has ended and the lifetime of the subscriber. A supplied token is used
 * as it is; without one, a token is obtained from the admin server for the stream id. The statuses
 * queued in script_ decide how each attempt ends, and answers_ records what reaches the callback.
 * Recorded requests pile up over the rows of a table and are compared with a count taken before
 * the call. A restart is seen as a further call of the same callback.
 */
#include "SessionExpressFixture.h"

#include "Api/Express/RendererWithExpressSubscriberReference.h"
#include "Sdk/Common/OptionalAction.h"
#include "Sdk/Express/KovraExpressFactory.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <boost/optional.hpp>
#include <boost/optional/optional_io.hpp>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using tavrin::kovra::RendererStartStatus;
using tavrin::kovra::StreamEndedReason;
using tavrin::test::WaitUntil;

class SessionExpressSubscribeTest : public SessionExpressFixture {
protected:
    // Filled by position in the rows: {"origin-1", none, {}, true} asks for a renderer and leaves
    // the token to the admin server. Changing the order of the fields would silently change the
    // rows.
    struct Options {
        boost::optional<std::string> streamId;
        boost::optional<std::string> token;
        std::vector<std::string> capabilities;
        bool render = false;
        bool skipRetryOnUnauthorized = false;
        boost::optional<tavrin::express::SubscribeOptionsBuilder::StreamEndedCallback> streamEnded;
    };

    // Forwards only what is set, so a default Options reaches BuildSubscribeOptions with neither
    // token nor stream id, the case the table expects to be refused.
    static std::shared_ptr<const tavrin::express::SubscribeOptions> Build(const Options& options) {
        auto builder = tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder();
        if (options.streamId) {
            builder->WithStreamId(*options.streamId);
        }
        if (options.token) {
            builder->WithStreamToken(*options.token);
        }
        if (!options.capabilities.empty()) {
            builder->WithCapabilities(options.capabilities);
        }
        if (options.render) {
            builder->WithRenderer();
        }
        if (options.skipRetryOnUnauthorized) {
            builder->WithSkipRetryOnUnauthorized();
        }
        if (options.streamEnded) {
            // Only the callback for ended streams is given; the other two monitor callbacks stay
            // null.
            builder->WithMonitor(nullptr, *options.streamEnded, nullptr);
        }
        return builder->BuildSubscribeOptions();
    }

    // Leaves each test with an express object that is online; the base has to be set up before the
    // object is created.
    void SetUp() override {
        SessionExpressFixture::SetUp();
        CreateExpress();
        GoOnline();
    }

    SessionExpressAnswers answers_;
};

// One call each: what the session is asked and what the callback receives.
TEST_F(SessionExpressSubscribeTest, FlowsAsATable) {
    struct Row {
        const char* name;
        Options options;
        // One status for each session call in order; when the list runs out the session succeeds.
        std::vector<RequestStatus> session;
        boost::optional<RendererStartStatus> rendererStart;
        RequestStatus expected;
        bool renderer;
        // The token and origin the session was given; none: not asked.
        boost::optional<std::string> sessionToken;
        // Empty both when the call has no stream id and when the session is not asked;
        // sessionToken tells the two apart.
        std::string origin;
        size_t assertions;
    };
    // The two renderer errors differ: Failed reaches the callback as kFailed, Conflict as
    // kBadRequest, and in both cases the session had already been asked. Having neither token nor
    // stream id raises one debug assertion, whereas a token combined with capabilities is refused
    // without one.
    const Row rows[] = {
        {"given token",
         {boost::none, std::string("supplied")},
         {},
         boost::none,
         RequestStatus::kOk,
         false,
         std::string("supplied"),
         "",
         0},
        {"admin token for a stream id, rendered",
         {std::string("origin-1"), boost::none, {}, true},
         {},
         boost::none,
         RequestStatus::kOk,
         true,
         std::string("stream-token-session-7"),
         "origin-1",
         0},
        {"given token and stream id",
         {std::string("origin-1"), std::string("supplied")},
         {},
         boost::none,
         RequestStatus::kOk,
         false,
         std::string("supplied"),
         "origin-1",
         0},
        {"renderer that fails",
         {std::string("origin-1"), boost::none, {}, true},
         {},
         RendererStartStatus::Failed,
         RequestStatus::kFailed,
         false,
         std::string("stream-token-session-7"),
         "origin-1",
         0},
        {"renderer conflict",
         {std::string("origin-1"), boost::none, {}, true},
         {},
         RendererStartStatus::Conflict,
         RequestStatus::kBadRequest,
         false,
         std::string("stream-token-session-7"),
         "origin-1",
         0},
        {"session not initialised",
         {boost::none, std::string("supplied")},
         {RequestStatus::kNotInitialized},
         boost::none,
         RequestStatus::kNotInitialized,
         false,
         std::string("supplied"),
         "",
         0},
        {"neither token nor stream id", {}, {}, boost::none, RequestStatus::kBadRequest, false, boost::none, "", 1},
        {"token with capabilities",
         {std::string("origin-1"), std::string("supplied"), {"hd"}},
         {},
         boost::none,
         RequestStatus::kBadRequest,
         false,
         boost::none,
         "",
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const tavrin::test::ExpectedDebugAssertions assertions;
        answers_.Clear();
        // Baseline for this row: the session must have been asked exactly once more if the row
        // names a token, and not at all otherwise.
        const size_t asked = script_->Requests("subscribe").size();
        script_->Script("subscribe", row.session);
        if (row.rendererStart) {
            rendererStarts_.push_back(*row.rendererStart);
        }
        express_->Subscribe(Build(row.options), answers_.Subscription());
        ASSERT_TRUE(WaitUntil([&] { return answers_.Count() == 1; }));
        const auto answer = answers_.Get(1);
        EXPECT_EQ(answer.status, row.expected);
        EXPECT_EQ(answer.handle != nullptr, row.expected == RequestStatus::kOk);
        EXPECT_EQ(answer.renderer != nullptr, row.renderer);
        if (row.renderer) {
            // The renderer has to be the wrapper type that refers to the subscriber; the last test
            // of this group relies on it to keep the subscriber alive.
            EXPECT_NE(std::dynamic_pointer_cast<api::express::RendererWithExpressSubscriberReference>(answer.renderer),
                      nullptr);
        }
        const auto requests = script_->Requests("subscribe");
        // Fatal, because back() below needs at least one request.
        ASSERT_EQ(requests.size(), asked + (row.sessionToken ? 1 : 0));
        if (row.sessionToken) {
            EXPECT_EQ(requests.back().token, *row.sessionToken);
            // The origin is always passed as one value, so without a stream id the list holds one
            // empty string and is not itself empty.
            EXPECT_EQ(requests.back().values, std::vector<std::string>{row.origin});
        }
        EXPECT_EQ(express_->GetPendingJobCount(), 0u);
        EXPECT_EQ(assertions.Count(), row.assertions);
    }
    // The last admin request of the table comes from the "renderer conflict" row, since the later
    // rows bring a token or are refused. The check also makes back() valid.
    ASSERT_GE(server_->CountRequests(), 1u);
    const auto& body = *server_->Requests().back().json;
    EXPECT_EQ(std::string(body["sessionId"].GetString()), kSessionId);
    EXPECT_EQ(std::string(body["originStreamId"].GetString()), "origin-1");
    // The member must be left out altogether, not sent as an empty list.
    EXPECT_FALSE(body.HasMember("alternateOriginStreamIds"));
}

TEST_F(SessionExpressSubscribeTest, AnUnauthorizedTokenIsReplacedOnceThenTheCallbackHearsIt) {
    struct Row {
        const char* name;
        Options options;
        std::vector<RequestStatus> session;
        RequestStatus expected;
        std::vector<std::string> tokens;
    };
    // Replacing a token takes a stream id. Without one the single attempt ends in kBadRequest and
    // not in the session's kUnauthorized. With the retry skipped, kUnauthorized is passed on
    // unchanged, also after one attempt.
    const Row rows[] = {
        {"new token succeeds",
         {std::string("origin-1"), std::string("supplied")},
         {RequestStatus::kUnauthorized},
         RequestStatus::kOk,
         {"supplied", "stream-token-session-7"}},
        {"new token refused too",
         {std::string("origin-1"), std::string("supplied")},
         {RequestStatus::kUnauthorized, RequestStatus::kUnauthorized},
         RequestStatus::kUnauthorized,
         {"supplied", "stream-token-session-7"}},
        {"no stream id to get one for",
         {boost::none, std::string("supplied")},
         {RequestStatus::kUnauthorized},
         RequestStatus::kBadRequest,
         {"supplied"}},
        {"retry on 401 skipped",
         {std::string("origin-1"), std::string("supplied"), {}, false, true},
         {RequestStatus::kUnauthorized},
         RequestStatus::kUnauthorized,
         {"supplied"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const tavrin::test::ExpectedDebugAssertions assertions;
        answers_.Clear();
        const size_t asked = script_->Requests("subscribe").size();
        script_->Script("subscribe", row.session);
        express_->Subscribe(Build(row.options), answers_.Subscription());
        // Waiting without advancing time is enough, as an attempt with a replaced token follows
        // without a back-off.
        ASSERT_TRUE(WaitUntil([&] { return answers_.Count() == 1; }));
        EXPECT_EQ(answers_.Get(1).status, row.expected);
        const auto requests = script_->Requests("subscribe");
        std::vector<std::string> tokens;
        // Collects only the calls of this row; the list shows both the number of attempts and the
        // token of each.
        for (size_t i = asked; i < requests.size(); ++i) {
            tokens.push_back(requests[i].token);
        }
        EXPECT_EQ(tokens, row.tokens);
    }
}

// Time-outs in a row are counted over the call's attempts: the second one ends it, while other
// transient failures go on being retried after a back-off.
TEST_F(SessionExpressSubscribeTest, TransientFailuresRetryAfterABackOffAndASecondTimeoutInARowEndsTheCall) {
    struct Row {
        const char* name;
        std::vector<RequestStatus> session;
        RequestStatus expected;
        size_t attempts;
    };
    // The kCapacity between two timeouts breaks the run: timeout, capacity, timeout and success
    // make 4 attempts, while two timeouts directly after each other stop at 2.
    const Row rows[] = {
        {"two timeouts", {RequestStatus::kTimeout, RequestStatus::kTimeout}, RequestStatus::kTimeout, 2},
        {"timeout, capacity, timeout, then ok",
         {RequestStatus::kTimeout, RequestStatus::kCapacity, RequestStatus::kTimeout},
         RequestStatus::kOk,
         4},
        {"rate limited, capacity, then ok",
         {RequestStatus::kRateLimited, RequestStatus::kCapacity},
         RequestStatus::kOk,
         3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        answers_.Clear();
        const size_t asked = script_->Requests("subscribe").size();
        script_->Script("subscribe", row.session);
        express_->Subscribe(Build({boost::none, std::string("supplied")}), answers_.Subscription());
        // Checked before any time is advanced, so a failure reported at once, without a retry,
        // would be caught here.
        EXPECT_EQ(answers_.Count(), 0u) << "the first failure is retried after a back-off";
        ASSERT_TRUE(AdvanceUntil([&] { return answers_.Count() == 1; }));
        EXPECT_EQ(answers_.Get(1).status, row.expected);
        // The queued failures plus the final success, if there is one: 2 + 1 = 3 for the rate
        // limited row.
        EXPECT_EQ(script_->Requests("subscribe").size() - asked, row.attempts);
        AdvancePastBackOffs();
        EXPECT_EQ(answers_.Count(), 1u) << "nothing after the callback";
    }
}

// An ended stream: restarted at once, after a back-off, on the application's word, or only told.
TEST_F(SessionExpressSubscribeTest, EndedStreamsRestartAsTheirReasonSays) {
    struct Row {
        const char* name;
        StreamEndedReason reason;
        const char* description;
        bool withCallback;
        // Matters only if the callback is called with an action that is present; the "ended" row
        // sets it and still gets no restart.
        bool perform;
        bool restarts;
        // The action handed to the application: none when it is not asked.
        boost::optional<bool> actionPresent;
    };
    // For a Custom reason the description decides: "custom-no-data" restarts without asking,
    // although a callback is set, while "went away" is put to the application. Ended and Censored
    // never restart, and AppBackground does so only when the action is performed, so dismissing it
    // or having no callback leaves the stream ended.
    const Row rows[] = {
        {"maintenance", StreamEndedReason::Maintenance, "maintenance", true, false, true, boost::none},
        {"failure", StreamEndedReason::Failed, "failed", false, false, true, boost::none},
        {"overload", StreamEndedReason::Overload, "overload", false, false, true, boost::none},
        {"capacity", StreamEndedReason::Capacity, "capacity", false, false, true, boost::none},
        {"no data", StreamEndedReason::Custom, "custom-no-data", true, false, true, boost::none},
        {"ended", StreamEndedReason::Ended, "ended", true, true, false, false},
        {"censored, no callback", StreamEndedReason::Censored, "censored", false, false, false, boost::none},
        {"app background, performed", StreamEndedReason::AppBackground, "app-background", true, true, true, true},
        {"app background, dismissed", StreamEndedReason::AppBackground, "app-background", true, false, false, true},
        {"app background, no callback", StreamEndedReason::AppBackground, "app-background", false, false, false,
         boost::none},
        {"other text", StreamEndedReason::Custom, "went away", true, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One sink for each row, so a restart message found below cannot come from an earlier row.
        const tavrin::test::CapturingLogSink log;
        answers_.Clear();
        // Owned jointly with the callback, which may be kept longer than this pass of the loop.
        auto asked = std::make_shared<std::vector<bool>>();
        Options options{boost::none, std::string("supplied")};
        if (row.withCallback) {
            const bool perform = row.perform;
            options.streamEnded = [asked, perform](const StreamEndedReason&, const std::string&,
                                                   const std::shared_ptr<tavrin::common::OptionalAction>& action) {
                asked->push_back(action->IsPresent());
                if (action->IsPresent()) {
                    // Either way the action is answered; dismissing it declines the restart.
                    perform ? action->Perform() : action->Dismiss();
                }
            };
        }
        express_->Subscribe(Build(options), answers_.Subscription());
        ASSERT_TRUE(WaitUntil([&] { return answers_.Count() == 1; }));
        ASSERT_EQ(answers_.Get(1).status, RequestStatus::kOk);
        // Plays the end of the stream just subscribed. The state is the same in every row, so only
        // the reason and the description can make a difference.
        LastStream().ended->SetValue(tavrin::kovra::MediaStreamEndedInfo{
            tavrin::kovra::StreamEndedState::EndedByPlatform, row.reason, row.description});
        if (row.restarts) {
            // Accepts a restart made at once as well as one after a back-off; the row does not
            // tell them apart.
            ASSERT_TRUE(AdvanceUntil([&] { return answers_.Count() == 2; }));
            EXPECT_EQ(answers_.Get(2).status, RequestStatus::kOk);
            // The first answer is still held, so its address cannot have been reused and different
            // pointers really mean different subscribers.
            EXPECT_NE(answers_.Get(2).handle, answers_.Get(1).handle) << "a new subscriber";
        } else {
            // Lets the back-off times pass, so that an unwanted restart would have had its chance
            // to appear.
            AdvancePastBackOffs();
            EXPECT_EQ(answers_.Count(), 1u);
        }
        // An empty list means the callback was never called, which is distinct from being called
        // with an absent action.
        EXPECT_EQ(asked->empty() ? boost::none : boost::optional<bool>(asked->front()), row.actionPresent);
        // Holds in both directions: the message must appear for "custom-no-data" and must be
        // missing in the other rows, including those that restart.
        EXPECT_EQ(log.Contains("Restarting stream because it was ended with [custom-no-data]"),
                  std::string(row.description) == "custom-no-data");
    }
}

TEST_F(SessionExpressSubscribeTest, TheRendererKeepsTheSubscriberAndTheOptionsPrintNoToken) {
    {
        const tavrin::test::ExpectedDebugAssertions assertions;
        express_->Subscribe(nullptr, answers_.Subscription());
        // Read without waiting, so the refusal has to be delivered synchronously.
        ASSERT_EQ(answers_.Count(), 1u) << "before the call returns";
        EXPECT_EQ(answers_.Get(1).status, RequestStatus::kBadRequest);
        EXPECT_EQ(assertions.CountContaining("Subscribe options are of wrong type"), 1u);
        // Makes the next subscription answer number 1 again.
        answers_.Clear();
    }
    const tavrin::test::CapturingLogSink log;
    express_->Subscribe(Build({std::string("origin-1"), std::string("secret-token-value"), {}, true}),
                        answers_.Subscription());
    ASSERT_TRUE(WaitUntil([&] { return answers_.Count() == 1; }));
    auto answer = answers_.Get(1);
    // Observes the subscriber without keeping it alive, which a copy of the handle would do.
    std::weak_ptr<void> subscriber = answer.handle;
    const auto renderer = answer.renderer;
    // The local copy and the recorded answer each hold the handle. Both must go, or the check
    // below would pass even if the renderer held nothing.
    answer = SessionExpressAnswers::Answer{RequestStatus::kOk, nullptr, nullptr};
    answers_.Clear();
    EXPECT_FALSE(subscriber.expired()) << "held by the renderer";
    // Shows that the options were printed, which gives the missing token on the next line its
    // meaning.
    EXPECT_TRUE(log.Contains("Subscribe: [SubscribeOptions[StreamId=origin-1"));
    EXPECT_FALSE(log.Contains("secret-token-value"));
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
