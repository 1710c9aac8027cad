/*
 * Checks single HTTP exchanges end to end: outcomes, retries, aborts, timeouts, headers,
 * compression and printing. Each test sends requests to nginx through the fixture's builder and
 * judges them by the recorded events or by the body, which for some paths describes what the
 * server received. Exchanges run on the dispatcher's thread while the test thread waits, aborts or
 * fires timers by hand. Tests that interfere midway first wait for an event or a timer and let the
 * dispatcher go idle before they count events.
 */
#include "HttpClientFixture.h"

#include "CommonTest/ExternalProcess.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavrin {
namespace http {
namespace {

using test::CallbackRecord;
using Events = std::vector<std::string>;

class HttpExchangeTest : public test::HttpClientFixture {};

// Captures the request's own description, which the tests use to see its abort state and its
// masked URI.
std::string Printed(const IRequest& request) {
    std::ostringstream stream;
    request.Print(&stream);
    return stream.str();
}

TEST_F(HttpExchangeTest, OnlyStatus200Succeeds) {
    const struct {
        const char* path;
        Events events;
    } cases[] = {
        {"/status/200", {"started", "read 200", "completed"}},
        {"/status/404", {"started", "failed 404 not found body"}},
        {"/status/204", {"started", "failed 204 No Content"}},
    };
    for (const auto& c : cases) {
        CallbackRecord record;
        auto builder = Builder(server_.PlainUri(c.path));
        record.Attach(builder);
        // Zero redirections builds the plain request without the redirecting wrapper. The 204 case
        // shows that another 2xx status counts as a failure too, and that the reason phrase serves
        // as the message when there is no body text.
        RunToEnd(builder.WithMaxRedirections(0).BuildRequest(), record);
        EXPECT_EQ(record.Events(), c.events) << c.path;
    }
    // The same success is repeated with the default redirection limit, so it passes through the
    // redirecting wrapper, and here the body and headers are checked as well.
    CallbackRecord record;
    auto builder = Builder(server_.PlainUri("/status/200"));
    record.Attach(builder);
    RunToEnd(builder.BuildRequest(), record);
    EXPECT_EQ(record.Body(), "ok body");
    ASSERT_TRUE(record.ContentLength());
    // "ok body" is seven bytes long, and the length is reported because the response is not
    // encoded.
    EXPECT_EQ(*record.ContentLength(), 7u);
    EXPECT_EQ(record.Headers().count("Content-Length"), 1u);
}

TEST_F(HttpExchangeTest, RetriesFollowOneAnotherWithoutNesting) {
    CallbackRecord record;
    auto builder = Builder(server_.PlainUri("/status/404"));
    // Three retries mean four attempts, each leaving a "started" and a "failed" event, so eight
    // events in all.
    record.Attach(builder, "", 3);
    RunToEnd(builder.BuildRequest(), record);
    EXPECT_EQ(record.Events(),
              (Events{"started", "failed 404 not found body", "started", "failed 404 not found body", "started",
                      "failed 404 not found body", "started", "failed 404 not found body"}));
    // Each attempt ran as its own task: none inside the one before it.
    EXPECT_EQ(dispatcher_->GetMaximumNesting(), 1);
}

TEST_F(HttpExchangeTest, DelayedRetryWaitsForItsTimerAndAbortCancelsIt) {
    CallbackRecord record;
    auto builder = Builder(server_.PlainUri("/status/404"));
    record.Attach(builder, "", 2, std::chrono::seconds(2));
    auto request = builder.WithMaxRedirections(0).BuildRequest();
    request->Run();
    // The timer appears while the failed attempt is still being handled on the other thread.
    // Waiting for it and then for an idle dispatcher makes the event count below stable.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return timers_->GetTimers().size() == 1; }));
    dispatcher_->WaitIdle();
    auto timer = timers_->GetTimers()[0];
    EXPECT_EQ(timer->GetTimeout(), std::chrono::seconds(2));
    // One attempt has been made so far: "started" and "failed".
    EXPECT_EQ(record.Events().size(), 2u) << "no attempt before the timer expires";
    // Firing by hand replaces the two-second wait. The second attempt fails as well and uses the
    // last retry, which creates a second timer.
    ASSERT_TRUE(timer->Fire());
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return timers_->GetTimers().size() == 2; }));
    dispatcher_->WaitIdle();
    EXPECT_EQ(record.Events().size(), 4u);

    request->Abort();
    // Abort must stop the pending timer. Were it still able to fire, a third attempt could start
    // after the request was reported as aborted.
    EXPECT_FALSE(timers_->GetTimers()[1]->IsStarted());
    EXPECT_FALSE(timers_->GetTimers()[1]->Fire());
    dispatcher_->WaitIdle();
    EXPECT_EQ(record.Events().back(), "aborted");
    // Two attempts of two events each, plus the single "aborted", make five.
    EXPECT_EQ(record.Events().size(), 5u);
}

TEST_F(HttpExchangeTest, ARetryWithoutTimerEndsTheRequest) {
    // The retry asks for a one-second delay, which needs a timer, and the factory now refuses to
    // supply one.
    timers_->SetRefuseTimers(true);
    CallbackRecord record;
    auto builder = Builder(server_.PlainUri("/status/404"));
    record.Attach(builder, "", 5, std::chrono::seconds(1));
    auto request = builder.BuildRequest();
    request->Run();
    // RunToEnd does not fit here: the failed callback asked for a retry, so the record never
    // counts as ended and the wait would run into its timeout.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return record.Events().size() == 2; }));
    dispatcher_->WaitIdle();
    // Still only "started" and "failed": the four unused retries lead to no further attempt, and
    // no "aborted" is reported.
    EXPECT_EQ(record.Events().size(), 2u);
}

TEST_F(HttpExchangeTest, AbortIsReportedOnceAndEndsTheRequest) {
    CallbackRecord record;
    auto builder = Builder(server_.PlainUri("/status/200"));
    record.Attach(builder);
    auto request = builder.WithMaxRedirections(0).BuildRequest();
    request->Abort();
    request->Abort();
    // Running after the abort must add no "started", and the second Abort above must not report
    // again.
    request->Run();
    dispatcher_->WaitIdle();
    EXPECT_EQ(record.Events(), Events{"aborted"});
    EXPECT_EQ(Printed(*request), "PocoHttpRequest[Uri=" + server_.PlainUri("/status/200") + ", Method=GET, Aborted=1]");
}

TEST_F(HttpExchangeTest, AbortDuringTheExchangeSuppressesItsOutcome) {
    CallbackRecord record;
    auto builder = Builder(server_.PlainUri("/slow"));
    record.Attach(builder);
    auto request = builder.BuildRequest();
    request->Run();
    // Waiting for "started" makes sure that the abort meets a running request and not one still
    // queued.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return !record.Events().empty(); }));
    request->Abort();
    // The aborted callback runs inside Abort, on the calling thread. That is why the thread id can
    // be read here without waiting.
    EXPECT_EQ(record.AbortedThread(), std::this_thread::get_id());
    dispatcher_->WaitIdle();
    // The interrupted exchange must stay silent: neither a "read" nor a "failed" may follow the
    // abort.
    EXPECT_EQ(record.Events(), (Events{"started", "aborted"}));
}

TEST_F(HttpExchangeTest, SessionAbortInterruptsTheExchangeAndAbortsTheRequests) {
    CallbackRecord record;
    auto session = Session(server_.PlainUri("/"));
    auto builder = Builder(server_.PlainUri("/slow"));
    record.Attach(builder);
    // The session is passed in explicitly so that the test keeps a handle on it and can abort the
    // session instead of the request.
    auto request = builder.WithSession(session).WithMaxRedirections(0).BuildRequest();
    request->Run();
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return !record.Events().empty(); }));
    const auto start = std::chrono::steady_clock::now();
    session->Abort();
    // Aborting the session also runs the request's aborted callback on the calling thread, before
    // Abort returns.
    EXPECT_EQ(record.AbortedThread(), std::this_thread::get_id());
    dispatcher_->WaitIdle();
    // The clock is read after WaitIdle, so the limit covers the time the dispatcher's thread
    // needed to leave the exchange, not just the Abort call.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "the blocked exchange was woken";
    EXPECT_EQ(record.Events(), (Events{"started", "aborted"}));

    // A request built on the aborted session starts aborted and sends nothing.
    CallbackRecord late;
    auto lateBuilder = Builder(server_.PlainUri("/status/200"));
    late.Attach(lateBuilder);
    auto lateRequest = lateBuilder.WithSession(session).WithMaxRedirections(0).BuildRequest();
    lateRequest->Run();
    dispatcher_->WaitIdle();
    // The late request was never aborted by itself, so not even an "aborted" event is recorded;
    // its state shows only in the printed text.
    EXPECT_TRUE(late.Events().empty());
    EXPECT_NE(Printed(*lateRequest).find("Aborted=1"), std::string::npos);
}

TEST_F(HttpExchangeTest, SessionTimeoutFailsTheAttempt) {
    CallbackRecord record;
    auto builder = Builder(server_.PlainUri("/slow"));
    record.Attach(builder);
    // The session's 300 ms must decide here. The builder's own default of ten seconds would exceed
    // the three-second limit checked below.
    auto request = builder.WithSession(Session(server_.PlainUri("/"), std::chrono::milliseconds(300))).BuildRequest();
    const auto start = std::chrono::steady_clock::now();
    RunToEnd(request, record);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    ASSERT_EQ(record.Events().size(), 2u);
    // Searching with rfind from position 0 is a prefix test. Status -1 stands where no HTTP status
    // is reported, and the text after it is left open.
    EXPECT_EQ(record.Events()[1].rfind("failed -1 ", 0), 0u) << record.Events()[1];
}

TEST_F(HttpExchangeTest, AThrowingReaderFailsTheAttemptWithItsText) {
    CallbackRecord record;
    // The hook throws before the record stores the body, so no "read 200" appears. The failure
    // carries -1 although the server answered, with the exception's text as the message.
    record.onRead = [](std::istream&) { throw std::runtime_error("reader gave up"); };
    auto builder = Builder(server_.PlainUri("/status/200"));
    record.Attach(builder);
    RunToEnd(builder.BuildRequest(), record);
    EXPECT_EQ(record.Events(), (Events{"started", "failed -1 reader gave up"}));
}

TEST_F(HttpExchangeTest, RequestHeadersAndEmptyPaths) {
    const struct {
        std::string uri;
        MethodType method;
        std::string body;
        EncodingType encoding;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string expected;
    } cases[] = {
        {server_.PlainUri("/headers"),
         MethodType::POST,
         "",
         EncodingType::gzip,
         {},
         "method=POST ce= ct=application/json len=0 auth= token= accept="},
        {server_.PlainUri("/headers"),
         MethodType::PUT,
         "x",
         EncodingType::None,
         {{"X-Token", "1"}, {"X-Token", "2"}},
         "method=PUT ce= ct=application/json len=1 auth= token=2 accept="},
        {server_.PlainUri("/headers"),
         MethodType::POST,
         "body",
         EncodingType::deflate,
         {{"Content-Encoding", "identity"}},
         "method=POST ce=identity ct=application/json len=12 auth= token= accept="},
        {server_.PlainUri(""), MethodType::GET, "", EncodingType::None, {}, "root"},
        {server_.PlainUri("/query?token=abc&x=1"), MethodType::GET, "", EncodingType::None, {}, "token=abc&x=1"},
    };
    // The expected text is the server's view of the request. Gzip with an empty body sends no
    // Content-Encoding and length 0. Of two X-Token values the later wins. A Content-Encoding set
    // by the caller replaces the header but not the compression: "body" still arrives as 12 bytes,
    // a 2-byte zlib header, 6 bytes of deflate data and a 4-byte checksum. An empty path reaches
    // the root, and a query arrives unchanged.
    for (const auto& c : cases) {
        CallbackRecord record;
        auto builder = Builder(c.uri);
        record.Attach(builder, c.body);
        builder.WithMethod(c.method).WithEncoding(c.encoding).WithContentType("application/json");
        for (const auto& header : c.headers) {
            builder.AddHeader(header.first, header.second);
        }
        RunToEnd(builder.BuildRequest(), record);
        EXPECT_EQ(record.Body(), c.expected) << c.uri;
    }
}

TEST_F(HttpExchangeTest, RequestBodiesAreCompressedAsAsked) {
    // The text is repetitive on purpose, so that it compresses well: 2000 lines come to 64890
    // bytes, and the compressed form must stay below a quarter of that, 16222 bytes.
    std::string body;
    for (int line = 0; line < 2000; ++line) {
        body += "line " + std::to_string(line) + " of the telemetry batch\n";
    }
    const struct {
        EncodingType encoding;
        // Decoding is left to an external command, so an error shared by the client's own encoder
        // and decoder cannot hide. For deflate it expects a zlib stream, as uncompress does.
        std::vector<std::string> decoder;
    } cases[] = {
        {EncodingType::None, {"cat"}},
        {EncodingType::gzip, {"gzip", "-dc"}},
        {EncodingType::deflate,
         {"perl", "-MCompress::Zlib", "-e", "binmode STDIN; binmode STDOUT; local $/; print uncompress(<STDIN>);"}},
    };
    for (const auto& c : cases) {
        CallbackRecord record;
        auto builder = Builder(server_.PlainUri("/echo"));
        record.Attach(builder, body);
        // The echoed response carries the bytes the server received, so the recorded body is the
        // request body in its compressed form.
        RunToEnd(builder.WithMethod(MethodType::POST).WithEncoding(c.encoding).BuildRequest(), record);
        ASSERT_EQ(record.Events().back(), "completed") << c.encoding;
        if (c.encoding != EncodingType::None) {
            EXPECT_LT(record.Body().size(), body.size() / 4) << c.encoding;
        }
        const auto decoded = tavrin::test::ExternalProcess::Run(c.decoder, record.Body());
        EXPECT_EQ(decoded.exitCode, 0) << decoded.errors;
        EXPECT_EQ(decoded.output, body) << c.encoding;
    }
}

TEST_F(HttpExchangeTest, ResponsesAreDecodedAsTheirContentEncodingSays) {
    std::string text;
    for (int line = 0; line < 500; ++line) {
        text += "segment line " + std::to_string(line) + "\n";
    }
    const auto gzip = tavrin::test::ExternalProcess::Run({"gzip", "-c"}, text);
    // Perl's compress writes a zlib stream, the form that the deflate coding uses in HTTP.
    const auto zlib = tavrin::test::ExternalProcess::Run(
        {"perl", "-MCompress::Zlib", "-e", "binmode STDIN; binmode STDOUT; local $/; print compress(<STDIN>);"}, text);
    ASSERT_EQ(gzip.exitCode, 0);
    ASSERT_EQ(zlib.exitCode, 0);
    // The first file is stored compressed under a .gz name but requested without that suffix, the
    // second holds zlib data, and the third is plain text on disk.
    server_.WriteFile("/gz/text.txt.gz", gzip.output);
    server_.WriteFile("/deflated", zlib.output);
    server_.WriteFile("/dyn/text.txt", text);

    const struct {
        const char* path;
        EncodingType requestEncoding;
        bool askForGzip;
    } cases[] = {
        {"/gz/text.txt", EncodingType::None, false},  {"/gz/text.txt", EncodingType::deflate, false},
        {"/deflated", EncodingType::None, false},     {"/dyn/text.txt", EncodingType::None, true},
        {"/dyn/text.txt", EncodingType::gzip, false},
    };
    // What the request uses for its own body must not affect decoding: the gzip file is also
    // fetched with deflate set, and a plain fetch is made with gzip set. In each case the same
    // text must come out.
    for (const auto& c : cases) {
        CallbackRecord record;
        auto builder = Builder(server_.PlainUri(c.path));
        record.Attach(builder);
        builder.WithEncoding(c.requestEncoding);
        if (c.askForGzip) {
            builder.AddHeader("Accept-Encoding", "gzip");
        }
        RunToEnd(builder.BuildRequest(), record);
        EXPECT_EQ(record.Events().back(), "completed") << c.path;
        EXPECT_EQ(record.Body(), text) << c.path;
        // Only the last case, a /dyn file fetched without asking for gzip, is left out, since
        // nothing there calls for the length to be withheld.
        if (c.askForGzip || std::string(c.path) != "/dyn/text.txt") {
            EXPECT_FALSE(record.ContentLength()) << "an encoded length is not the decoded one: " << c.path;
        }
    }
}

TEST_F(HttpExchangeTest, PrintMasksQueryValues) {
    CallbackRecord record;
    auto builder = Builder(server_.PlainUri("/query?token=secret&user=me"));
    record.Attach(builder);
    auto request = builder.WithMaxRedirections(0).BuildRequest();
    // Parameter names stay readable while each value becomes ***, so a token does not reach a log
    // through Print.
    EXPECT_EQ(Printed(*request),
              "PocoHttpRequest[Uri=" + server_.PlainUri("/query?token=***&user=***") + ", Method=GET, Aborted=0]");
    auto redirectable =
        Builder(server_.PlainUri("/query?token=secret")).WithCompletedCallback([](auto&) {}).BuildRequest();
    // The wrapper holds no inner request until it runs, so Run must come first for the masked URI
    // to be printed. The count stays at 10 because no redirect was followed.
    redirectable->Run();
    dispatcher_->WaitIdle();
    EXPECT_EQ(Printed(*redirectable),
              "RedirectableHttpRequest[remainingRedirections=[10], request=[PocoHttpRequest[Uri=" +
                  server_.PlainUri("/query?token=***") + ", Method=GET, Aborted=0]]]");
}

}  // namespace
}  // namespace http
}  // namespace tavrin
