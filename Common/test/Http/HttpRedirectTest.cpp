/*
 * Checks how redirects are followed: the hop limit, how locations are resolved, and what part of
 * the request is carried to the next hop. Each hop adds a "started" event to the same record,
 * while an intermediate redirect response adds neither "read" nor "failed". Counting the starts
 * therefore gives the hops, and the final body shows what the last server location received. A
 * redirect that is not followed ends as a failure with its 3xx status.
 */
#include "HttpClientFixture.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace http {
namespace {

using test::CallbackRecord;
using Events = std::vector<std::string>;

class HttpRedirectTest : public test::HttpClientFixture {};

TEST_F(HttpRedirectTest, FollowsChainsUpToTheLimit) {
    const struct {
        const char* path;
        uint64_t maxRedirections;
        Events events;
    } cases[] = {
        {"/r/10",
         10,
         {"started", "started", "started", "started", "started", "started", "started", "started", "started", "started",
          "started", "read 200", "completed"}},
        {"/r/11",
         10,
         {"started", "started", "started", "started", "started", "started", "started", "started", "started", "started",
          "started", "failed 302 Too many redirects"}},
        {"/r/2", 1, {"started", "started", "failed 302 Too many redirects"}},
        {"/nolocation", 10, {"started", "failed 302 moved somewhere\n"}},
    };
    // A limit of 10 allows eleven attempts, the first request and ten hops. /r/10 just fits and is
    // read; /r/11 also starts eleven times but then fails on the next redirect. With limit 1, /r/2
    // fails after two starts. The last case fails on its first attempt with the response text as
    // the message, although hops remain.
    for (const auto& c : cases) {
        CallbackRecord record;
        auto builder = Builder(server_.PlainUri(c.path));
        record.Attach(builder);
        RunToEnd(builder.WithMaxRedirections(c.maxRedirections).BuildRequest(), record);
        EXPECT_EQ(record.Events(), c.events) << c.path;
    }
    // Every hop ran as a task of its own, none nested in the hop before it.
    EXPECT_EQ(dispatcher_->GetMaximumNesting(), 1);
}

TEST_F(HttpRedirectTest, RelativeLocationsResolveAgainstTheRequestUri) {
    CallbackRecord record;
    auto builder = Builder(server_.PlainUri("/relative/start"));
    record.Attach(builder);
    RunToEnd(builder.BuildRequest(), record);
    // The step and its value come from the query of the resolved location, so path and query must
    // both survive the resolution.
    EXPECT_EQ(record.Body(), "relative step=2");
}

// A blank left in the location would split the next request line ("GET /query?q=a b HTTP/1.1 HTTP/1.1").
TEST_F(HttpRedirectTest, BlanksInTheLocationReachTheServerPercentEncoded) {
    CallbackRecord record;
    auto builder = Builder(server_.PlainUri("/spaced"));
    record.Attach(builder);
    RunToEnd(builder.BuildRequest(), record);
    EXPECT_EQ(record.Events(), (Events{"started", "started", "read 200", "completed"}));
    // Each blank arrives as %20 while the slash in "HTTP/1.1" stays as it is, so the whole text
    // remains part of the query.
    EXPECT_EQ(record.Body(), "q=a%20b%20HTTP/1.1");
}

TEST_F(HttpRedirectTest, SeeOtherBecomesGetWithoutBodyWhileTemporaryRedirectKeepsBoth) {
    CallbackRecord seeOther;
    auto post303 = Builder(server_.PlainUri("/post303"));
    seeOther.Attach(post303, "the form");
    RunToEnd(post303.WithMethod(MethodType::POST).WithContentType("text/plain").BuildRequest(), seeOther);
    // The second request is a GET with neither content type nor length, so the headers describing
    // the dropped body went with it.
    EXPECT_EQ(seeOther.Body(), "method=GET ce= ct= len= auth= token= accept=");
    // Only one "write" occurs, before the redirect.
    EXPECT_EQ(seeOther.Events(), (Events{"started", "write", "started", "read 200", "completed"}));

    CallbackRecord temporary;
    auto post307 = Builder(server_.PlainUri("/post307"));
    // On a 307 the body callback is invoked again for the second hop, so a callback used with such
    // redirects must be able to produce its data more than once.
    temporary.Attach(post307, "the upload");
    // Compression is off so that the final body can be compared directly with the uploaded text.
    RunToEnd(post307.WithMethod(MethodType::POST).WithEncoding(EncodingType::None).BuildRequest(), temporary);
    EXPECT_EQ(temporary.Body(), "the upload");
    EXPECT_EQ(temporary.Events(), (Events{"started", "write", "started", "write", "read 200", "completed"}));
}

TEST_F(HttpRedirectTest, NothingSecretFollowsToAnotherOrigin) {
    const struct {
        std::string uri;
        const char* expected;
    } cases[] = {
        {server_.PlainUri("/cross"), "method=GET ce= ct= len= auth= token= accept=text/plain"},
        {server_.SecureUri("/cross"), "method=GET ce= ct= len= auth= token= accept=text/plain"},
        {server_.PlainUri("/headers"), "method=GET ce= ct= len= auth=Bearer secret token=abc accept=text/plain"},
    };
    // Both /cross cases, one starting from plain HTTP and one from TLS, must lose Authorization
    // and X-Token but keep Accept. The /headers case involves no redirect and is the control: it
    // proves that the two headers are sent in the first place.
    for (const auto& c : cases) {
        CallbackRecord record;
        auto builder = Builder(c.uri);
        record.Attach(builder);
        builder.AddHeader("Authorization", "Bearer secret")
            .AddHeader("X-Token", "abc")
            .AddHeader("Accept", "text/plain");
        RunToEnd(builder.BuildRequest(), record);
        EXPECT_EQ(record.Body(), c.expected) << c.uri << " " << ::testing::PrintToString(record.Events());
    }

    CallbackRecord upload;
    auto builder = Builder(server_.PlainUri("/post307/elsewhere"));
    upload.Attach(builder, "private data");
    RunToEnd(builder.WithMethod(MethodType::POST).BuildRequest(), upload);
    // The body goes out once, to the server that was addressed. Instead of a second "started" the
    // request ends with status 307, because following it would hand the data to another origin.
    EXPECT_EQ(upload.Events(),
              (Events{"started", "write", "failed 307 Redirect to another origin would resend the request body"}));
}

}  // namespace
}  // namespace http
}  // namespace tavrin
