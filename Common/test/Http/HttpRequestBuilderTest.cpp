/*
 * Checks what the request builder produces, when it reports bad arguments, and which settings a
 * built request retains. Without redirections BuildRequest creates the plain request directly, so
 * its errors appear at once. With redirections it returns a wrapper that creates the inner request
 * only in Run, so some errors appear there. The tests tell the two apart by the printed text and
 * by where the exception is thrown.
 */
#include "Common/System/TavrinException.h"

#include "HttpClientFixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavrin {
namespace http {
namespace {

using test::CallbackRecord;

class HttpRequestBuilderTest : public test::HttpClientFixture {
protected:
    static std::string Printed(const IRequest& request) {
        std::ostringstream stream;
        request.Print(&stream);
        return stream.str();
    }

    // Turns the outcome into text so that one table can compare messages. Only TavrinException is
    // caught; another exception type leaves the helper and fails the test. The fixed text for
    // success contains none of the expected messages, so a missing error is noticed.
    static std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const system::TavrinException& exception) {
            return exception.what();
        }
        return "no exception";
    }
};

TEST_F(HttpRequestBuilderTest, BuildsARedirectingRequestUnlessRedirectionIsOff) {
    auto builder = Builder(server_.PlainUri("/status/200"));
    builder.WithCompletedCallback([](const std::shared_ptr<IRequest>&) {});
    // Nothing has run yet, so the wrapper shows its full limit and no inner request.
    EXPECT_EQ(Printed(*builder.BuildRequest()),
              "RedirectableHttpRequest[remainingRedirections=[10], request=[Uninitialized]]");
    // The same builder is used a second time, so building must not use up its callbacks or
    // settings.
    EXPECT_EQ(Printed(*builder.WithMaxRedirections(0).BuildRequest()),
              "PocoHttpRequest[Uri=" + server_.PlainUri("/status/200") + ", Method=GET, Aborted=0]");
}

TEST_F(HttpRequestBuilderTest, ArgumentErrorsSurfaceInBuildOrRun) {
    const auto completed = [](const std::shared_ptr<IRequest>&) {};
    // Each row changes a valid builder, and failsInBuild says which call must throw. A null
    // dispatcher fails in Build for the plain request but only in Run behind the wrapper. An empty
    // URI without a session already fails in Build even with redirections.
    const struct {
        std::function<void(HttpRequestBuilder&)> configure;
        uint64_t maxRedirections;
        bool failsInBuild;
        const char* message;
    } cases[] = {
        {[](HttpRequestBuilder&) {}, 0, true,
         "At least one of completed callback and readResponse callback should not be null"},
        {[](HttpRequestBuilder&) {}, 10, true,
         "At least one of completed callback and readResponse callback should not be null"},
        {[&](HttpRequestBuilder& b) { b.WithCompletedCallback(completed).WithDispatcher(nullptr); }, 0, true,
         "Dispatcher cannot be null"},
        {[&](HttpRequestBuilder& b) { b.WithCompletedCallback(completed).WithDispatcher(nullptr); }, 10, false,
         "Dispatcher cannot be null"},
        {[&](HttpRequestBuilder& b) { b.WithCompletedCallback(completed).WithUri(""); }, 10, true,
         "URI can not be empty"},
        {[&](HttpRequestBuilder& b) {
             // With a session supplied, the empty URI is reported by another check, whose message
             // says "cannot" where the other says "can not". The expected texts differ on purpose
             // and must not be unified.
             b.WithCompletedCallback(completed).WithUri("").WithSession(Session(server_.PlainUri("/")));
         },
         0, true, "URI cannot be empty"},
        {[&](HttpRequestBuilder& b) {
             b.WithCompletedCallback(completed).WithUri("").WithSession(Session(server_.PlainUri("/")));
         },
         10, false, "URI cannot be empty"},
    };
    for (const auto& c : cases) {
        auto builder = Builder(server_.PlainUri("/status/200"));
        c.configure(builder);
        builder.WithMaxRedirections(c.maxRedirections);
        // Declared outside the lambda because the cases that fail late still need the request for
        // Run.
        std::shared_ptr<IRequest> request;
        const std::string buildError = ErrorOf([&] { request = builder.BuildRequest(); });
        if (c.failsInBuild) {
            EXPECT_NE(buildError.find(c.message), std::string::npos) << c.message << ": " << buildError;
        } else {
            // Stops here if Build failed unexpectedly, since the next step dereferences the
            // pointer.
            ASSERT_TRUE(request) << buildError;
            // The exception must reach the caller of Run directly; it is not reported through a
            // failed callback.
            const std::string runError = ErrorOf([&] { request->Run(); });
            EXPECT_NE(runError.find(c.message), std::string::npos) << c.message << ": " << runError;
        }
    }
}

TEST_F(HttpRequestBuilderTest, EmptySimpleCallbacksClearTheirSlots) {
    auto builder = Builder(server_.PlainUri("/status/404"));
    int failures = 0;
    // The second WithFailedCallback passes an empty callback of the simple type, which has to
    // remove the counting one set before it.
    builder.WithCompletedCallback([](const std::shared_ptr<IRequest>&) {})
        .WithFailedCallback(HttpRequestBuilder::SimpleFailedCallback(
            [&failures](const std::shared_ptr<IRequest>&, int, const std::string&, std::chrono::microseconds*) {
                ++failures;
                return false;
            }))
        .WithFailedCallback(HttpRequestBuilder::SimpleFailedCallback());
    auto request = builder.BuildRequest();
    request->Run();
    // No record is attached here, so the dispatcher going idle is the only sign that the 404 has
    // been handled.
    dispatcher_->WaitIdle();
    // A count of 0 proves that the earlier callback was really removed; had it stayed, the 404
    // would have raised it to 1.
    EXPECT_EQ(failures, 0);

    // Without read-response or completed callback the request cannot be built.
    auto cleared = Builder(server_.PlainUri("/status/200"));
    // The fixture's builder sets no callbacks of its own, so clearing the only one leaves nothing
    // to receive a result, and Build must refuse.
    cleared
        .WithReadResponseCallback(
            HttpRequestBuilder::SimpleReadResponseCallback([](const std::shared_ptr<IRequest>&, std::istream&) {}))
        .WithReadResponseCallback(HttpRequestBuilder::SimpleReadResponseCallback());
    EXPECT_NE(ErrorOf([&] { cleared.BuildRequest(); }).find("At least one of completed callback"), std::string::npos);
}

TEST_F(HttpRequestBuilderTest, TheBuiltRequestKeepsWhatTheBuilderHadThen) {
    // Runs once with the plain request and once with the wrapper. The wrapper is the harder case,
    // since it creates its inner request in Run, after the builder has changed.
    for (uint64_t maxRedirections : {0, 10}) {
        CallbackRecord record;
        auto builder = Builder(server_.PlainUri("/headers"));
        record.Attach(builder);
        builder.WithMaxRedirections(maxRedirections).AddHeader("X-Token", "first");
        auto request = builder.BuildRequest();
        // These changes come between Build and Run and must not show. A request still tied to the
        // builder would go to the 404 path as a PUT with the token "later", instead of answering
        // with GET and "first".
        builder.WithUri(server_.PlainUri("/status/404")).WithMethod(MethodType::PUT).AddHeader("X-Token", "later");
        RunToEnd(request, record);
        EXPECT_EQ(record.Body(), "method=GET ce= ct= len= auth= token=first accept=") << maxRedirections;
    }
}

}  // namespace
}  // namespace http
}  // namespace tavrin
