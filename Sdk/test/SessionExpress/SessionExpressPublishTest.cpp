/*
 * Drives Publish against a scripted session and checks what the session is asked, what the
 * callback receives and when a publication is started again. A test queues the statuses the
 * session will answer with, publishes options made by Build, and waits until answers_ has counted
 * the callback. The requests recorded by script_ pile up over the rows of a table, so rows compare
 * with a count taken before the call, while answers_ is cleared for each row. Tests in which a
 * back-off has to pass wait with AdvanceUntil instead of WaitUntil.
 */
#include "SessionExpressFixture.h"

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

class SessionExpressPublishTest : public SessionExpressFixture {
protected:
    // Broken: user media that gives no media stream.
    enum class Media { None, UserMedia, Constraints, Both, Broken };
    // Rows fill this by position, so the order of the fields matters: {Media::UserMedia,
    // "supplied", {}, false, true} leaves preview off and sets skipRetryOnUnauthorized, the fifth
    // field. A field inserted in the middle would shift the meaning of existing rows.
    struct Options {
        Media media = Media::UserMedia;
        boost::optional<std::string> token;
        std::vector<std::string> capabilities;
        bool preview = false;
        bool skipRetryOnUnauthorized = false;
        // Passed to NewUserMedia as the result of applying constraints to the given media; the row
        // with kConflict and Media::Both uses it to have them refused.
        RequestStatus applyStatus = RequestStatus::kOk;
        boost::optional<tavrin::express::PublishOptionsBuilder::StreamEndedCallback> streamEnded;
    };

    // Calls the builder only for options that are set, so an option left alone exercises the
    // builder's own default and not an explicit false or empty value.
    std::shared_ptr<const tavrin::express::PublishOptions> Build(const Options& options) {
        auto builder = tavrin::express::KovraExpressFactory::CreatePublishOptionsBuilder();
        // Media::Both passes this test and the one for constraints below, so the builder then
        // holds user media and constraints together.
        if (options.media == Media::UserMedia || options.media == Media::Both) {
            builder->WithUserMedia(NewUserMedia(options.applyStatus));
        }
        if (options.media == Media::Broken) {
            builder->WithUserMedia(std::make_shared<::testing::NiceMock<MockUserMediaStream>>());
        }
        if (options.media == Media::Constraints || options.media == Media::Both) {
            builder->WithMediaConstraints(tavrin::kovra::UserMediaOptions());
        }
        if (options.token) {
            builder->WithStreamToken(*options.token);
        }
        if (!options.capabilities.empty()) {
            builder->WithCapabilities(options.capabilities);
        }
        if (options.preview) {
            builder->WithPreviewRenderer();
        }
        if (options.skipRetryOnUnauthorized) {
            builder->WithSkipRetryOnUnauthorized();
        }
        if (options.streamEnded) {
            // Only the middle of the three monitor callbacks, the one for ended streams, is
            // supplied.
            builder->WithMonitor(nullptr, *options.streamEnded, nullptr);
        }
        // Every publication built here carries this tag, and the flow table expects to find it
        // again as the only value of the session request.
        builder->WithTags({"tag-a"});
        return builder->BuildPublishOptions();
    }

    // The base set-up runs first, as the two calls after it work on the fixture it prepares. Tests
    // therefore start with an express object that is already online.
    void SetUp() override {
        SessionExpressFixture::SetUp();
        CreateExpress();
        GoOnline();
    }

    // Collects the callbacks. Answers are numbered from 1, and the numbering starts over after
    // Clear().
    SessionExpressAnswers answers_;
};

// One call of either form: what the session is asked and what the callback receives.
TEST_F(SessionExpressPublishTest, FlowsAsATable) {
    struct Row {
        const char* name;
        Options options;
        // Chooses the form of Publish and is independent of options.preview; the rows cover all
        // four combinations. A renderer is only expected when both are true and the renderer
        // starts.
        bool withPreview;
        // The session's answers, one for each call in order. Once they are used up the session
        // succeeds, so an empty list means success at the first attempt.
        std::vector<RequestStatus> session;
        boost::optional<RendererStartStatus> rendererStart;
        RequestStatus expected;
        bool renderer;
        // The token the session must be given; none means the call has to be refused before the
        // session is asked at all.
        boost::optional<std::string> sessionToken;
        // User media is requested only when constraints come without media: 1 for
        // Media::Constraints, 0 for Media::Both, where the constraints are applied to the media
        // already given.
        size_t userMediaRequests;
        size_t assertions;
    };
    // Some results are easy to mistake. Missing media raises one debug assertion, while a token
    // combined with capabilities is refused without any. A preview that fails turns the whole call
    // into kFailed although the session was asked. With retry skipped, the same kUnauthorized
    // reaches the plain form as kFailed and the preview form as kUnauthorized.
    const Row rows[] = {
        {"user media, given token",
         {Media::UserMedia, std::string("supplied")},
         false,
         {},
         boost::none,
         RequestStatus::kOk,
         false,
         std::string("supplied"),
         0,
         0},
        {"constraints, admin token",
         {Media::Constraints},
         false,
         {},
         boost::none,
         RequestStatus::kOk,
         false,
         std::string("stream-token-session-7"),
         1,
         0},
        {"constraints applied to the given media",
         {Media::Both, std::string("supplied")},
         false,
         {},
         boost::none,
         RequestStatus::kOk,
         false,
         std::string("supplied"),
         0,
         0},
        {"constraints refused by the given media",
         {Media::Both, std::string("supplied"), {}, false, false, RequestStatus::kConflict},
         false,
         {},
         boost::none,
         RequestStatus::kConflict,
         false,
         boost::none,
         0,
         0},
        {"no media",
         {Media::None, std::string("supplied")},
         false,
         {},
         boost::none,
         RequestStatus::kBadRequest,
         false,
         boost::none,
         0,
         1},
        {"token with capabilities",
         {Media::UserMedia, std::string("supplied"), {"hd"}},
         false,
         {},
         boost::none,
         RequestStatus::kBadRequest,
         false,
         boost::none,
         0,
         0},
        {"preview asked",
         {Media::UserMedia, std::string("supplied"), {}, true},
         true,
         {},
         boost::none,
         RequestStatus::kOk,
         true,
         std::string("supplied"),
         0,
         0},
        {"preview form without preview",
         {Media::UserMedia, std::string("supplied")},
         true,
         {},
         boost::none,
         RequestStatus::kOk,
         false,
         std::string("supplied"),
         0,
         0},
        {"plain form ignores the preview",
         {Media::UserMedia, std::string("supplied"), {}, true},
         false,
         {},
         boost::none,
         RequestStatus::kOk,
         false,
         std::string("supplied"),
         0,
         0},
        {"preview that fails",
         {Media::UserMedia, std::string("supplied"), {}, true},
         true,
         {},
         RendererStartStatus::Failed,
         RequestStatus::kFailed,
         false,
         std::string("supplied"),
         0,
         0},
        {"session not initialised",
         {Media::UserMedia, std::string("supplied")},
         false,
         {RequestStatus::kNotInitialized},
         boost::none,
         RequestStatus::kNotInitialized,
         false,
         std::string("supplied"),
         0,
         0},
        {"plain form, unauthorized, no retry",
         {Media::UserMedia, std::string("supplied"), {}, false, true},
         false,
         {RequestStatus::kUnauthorized},
         boost::none,
         RequestStatus::kFailed,
         false,
         std::string("supplied"),
         0,
         0},
        {"preview form, unauthorized, no retry",
         {Media::UserMedia, std::string("supplied"), {}, false, true},
         true,
         {RequestStatus::kUnauthorized},
         boost::none,
         RequestStatus::kUnauthorized,
         false,
         std::string("supplied"),
         0,
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const tavrin::test::ExpectedDebugAssertions assertions;
        answers_.Clear();
        // Earlier rows have left their requests in script_, so this count is the baseline: a row
        // that reaches the session must end at asked + 1, a refused one at asked.
        const size_t asked = script_->Requests("publish").size();
        const size_t userMedia = script_->Requests("user-media").size();
        script_->Script("publish", row.session);
        if (row.rendererStart) {
            // Queued before Publish, because the preview renderer is started in the course of that
            // call.
            rendererStarts_.push_back(*row.rendererStart);
        }
        const auto options = Build(row.options);
        if (row.withPreview) {
            express_->Publish(options, answers_.PublicationWithPreview());
        } else {
            express_->Publish(options, answers_.Publication());
        }
        // Fatal on failure, since Get(1) below needs an answer to exist.
        ASSERT_TRUE(WaitUntil([&] { return answers_.Count() == 1; }));
        const auto answer = answers_.Get(1);
        EXPECT_EQ(answer.status, row.expected);
        // Checked in both directions: success must bring a handle, and a failure must not leave
        // one behind.
        EXPECT_EQ(answer.handle != nullptr, row.expected == RequestStatus::kOk);
        EXPECT_EQ(answer.renderer != nullptr, row.renderer);
        const auto requests = script_->Requests("publish");
        // Also guards back() below, which must not be called on an empty list.
        ASSERT_EQ(requests.size(), asked + (row.sessionToken ? 1 : 0));
        if (row.sessionToken) {
            EXPECT_EQ(requests.back().token, *row.sessionToken);
            EXPECT_EQ(requests.back().values, std::vector<std::string>{"tag-a"});
        }
        EXPECT_EQ(script_->Requests("user-media").size() - userMedia, row.userMediaRequests);
        // No job may stay pending once the callback has run, in refused calls as well as in
        // successful ones.
        EXPECT_EQ(express_->GetPendingJobCount(), 0u);
        EXPECT_EQ(assertions.Count(), row.assertions);
    }
}

TEST_F(SessionExpressPublishTest, RetriesReplaceAnUnauthorizedTokenAndGiveUpOnASecondTimeoutInARow) {
    struct Row {
        const char* name;
        std::vector<RequestStatus> session;
        RequestStatus expected;
        // The token of each session call in order, so the length of the list is also the expected
        // number of attempts.
        std::vector<std::string> tokens;
    };
    // Only kUnauthorized changes the token: "supplied" is refused, then "stream-token-session-7"
    // is tried, and a second refusal ends the call. Timeouts and kCapacity try again with the
    // supplied token. kNotReady is not retried here, as the options carry no callback that could
    // be asked.
    const Row rows[] = {
        {"new token succeeds",
         {RequestStatus::kUnauthorized},
         RequestStatus::kOk,
         {"supplied", "stream-token-session-7"}},
        {"new token refused too",
         {RequestStatus::kUnauthorized, RequestStatus::kUnauthorized},
         RequestStatus::kUnauthorized,
         {"supplied", "stream-token-session-7"}},
        {"two timeouts",
         {RequestStatus::kTimeout, RequestStatus::kTimeout},
         RequestStatus::kTimeout,
         {"supplied", "supplied"}},
        {"capacity then ok", {RequestStatus::kCapacity}, RequestStatus::kOk, {"supplied", "supplied"}},
        {"not ready, nobody asked", {RequestStatus::kNotReady}, RequestStatus::kNotReady, {"supplied"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        answers_.Clear();
        const size_t asked = script_->Requests("publish").size();
        script_->Script("publish", row.session);
        express_->Publish(Build({Media::UserMedia, std::string("supplied")}), answers_.Publication());
        ASSERT_TRUE(AdvanceUntil([&] { return answers_.Count() == 1; }));
        EXPECT_EQ(answers_.Get(1).status, row.expected);
        const auto requests = script_->Requests("publish");
        std::vector<std::string> tokens;
        // Starting at the baseline skips the tokens of earlier rows.
        for (size_t i = asked; i < requests.size(); ++i) {
            tokens.push_back(requests[i].token);
        }
        EXPECT_EQ(tokens, row.tokens);
        // Lets the back-off times go by after the answer, so that a late retry would show up as a
        // second callback.
        AdvancePastBackOffs();
        EXPECT_EQ(answers_.Count(), 1u);
    }
}

TEST_F(SessionExpressPublishTest, EndedPublicationsRestartAsTheirReasonSays) {
    struct Row {
        const char* name;
        StreamEndedReason reason;
        bool withCallback;
        bool restarts;
        // Has three states: none when the callback was not called, false when it was called with
        // nothing to perform, true when it was offered a restart.
        boost::optional<bool> actionPresent;
    };
    // Maintenance and Capacity restart without asking. Ended is only reported, with an absent
    // action. AppBackground restarts only if the application performs the action, so without a
    // callback the publication stays ended.
    const Row rows[] = {
        {"maintenance", StreamEndedReason::Maintenance, false, true, boost::none},
        {"capacity", StreamEndedReason::Capacity, false, true, boost::none},
        {"ended", StreamEndedReason::Ended, true, false, false},
        {"app background, performed", StreamEndedReason::AppBackground, true, true, true},
        {"app background, no callback", StreamEndedReason::AppBackground, false, false, boost::none},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        answers_.Clear();
        // Shared with the callback by value, because the options holding the callback can outlive
        // this pass of the loop.
        auto asked = std::make_shared<std::vector<bool>>();
        Options options{Media::UserMedia, std::string("supplied")};
        if (row.withCallback) {
            options.streamEnded = [asked](const StreamEndedReason&, const std::string&,
                                          const std::shared_ptr<tavrin::common::OptionalAction>& action) {
                asked->push_back(action->IsPresent());
                if (action->IsPresent()) {
                    action->Perform();
                }
            };
        }
        express_->Publish(Build(options), answers_.Publication());
        ASSERT_TRUE(WaitUntil([&] { return answers_.Count() == 1; }));
        ASSERT_EQ(answers_.Get(1).status, RequestStatus::kOk);
        // Plays the end of the stream. It has to follow the first answer, as LastPublication()
        // must refer to the publication this row has just made.
        LastPublication().ended->SetValue(tavrin::kovra::PublisherEndedInfo{true, row.reason, "reason"});
        if (row.restarts) {
            // A restart arrives as a second call of the same callback with a new handle. The first
            // answer still holds its own handle, so the two pointers cannot be equal through a
            // reused address.
            ASSERT_TRUE(AdvanceUntil([&] { return answers_.Count() == 2; }));
            EXPECT_EQ(answers_.Get(2).status, RequestStatus::kOk);
            EXPECT_NE(answers_.Get(2).handle, answers_.Get(1).handle);
        } else {
            AdvancePastBackOffs();
            EXPECT_EQ(answers_.Count(), 1u);
        }
        EXPECT_EQ(asked->empty() ? boost::none : boost::optional<bool>(asked->front()), row.actionPresent);
    }
}

TEST_F(SessionExpressPublishTest, WrongOptionsAreRefusedOnTheCallingThreadAndTokensAreNeverPrinted) {
    {
        const tavrin::test::ExpectedDebugAssertions assertions;
        express_->Publish(nullptr, answers_.Publication());
        express_->Publish(nullptr, answers_.PublicationWithPreview());
        // Read without waiting, so this passes only if null options are answered synchronously in
        // both forms.
        ASSERT_EQ(answers_.Count(), 2u) << "before the calls return";
        EXPECT_EQ(answers_.Get(1).status, RequestStatus::kBadRequest);
        EXPECT_EQ(answers_.Get(2).status, RequestStatus::kBadRequest);
        EXPECT_EQ(assertions.CountContaining("Publish options are of wrong type"), 2u);
        EXPECT_EQ(express_->GetPendingJobCount(), 0u);
    }
    // Created before the call so that it sees the line in which the options are printed.
    const tavrin::test::CapturingLogSink log;
    express_->Publish(Build({Media::UserMedia, std::string("secret-token-value")}), answers_.Publication());
    // The two refusals above were not cleared, so this call gives the third answer.
    ASSERT_TRUE(WaitUntil([&] { return answers_.Count() == 3; }));
    // The two positive checks prove that the options were logged; without them the absence of the
    // token could simply mean that nothing was printed.
    EXPECT_TRUE(log.Contains("Publish: [PublishOptions[MediaConstraints="));
    EXPECT_TRUE(log.Contains("RetryOptions[RetryAttempt=0, ExistingStreamTokenUse=UseIfProvided]"));
    EXPECT_FALSE(log.Contains("secret-token-value"));
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
