#include "Common/System/TavrinException.h"
#include "Http/PocoHttpSession.h"

#include "HttpClientFixture.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace http {
namespace {

using test::CallbackRecord;
using Events = std::vector<std::string>;

class HttpsAndSessionTest : public test::HttpClientFixture {
protected:
    std::string SecureUri(uint16_t port, const std::string& host, const std::string& path) const {
        return "https://" + host + ":" + std::to_string(port) + path;
    }
};

TEST_F(HttpsAndSessionTest, VerifiesCertificatesHostNamesAndProtocols) {
    const struct {
        std::string uri;
        bool succeeds;
        const char* reason;
    } cases[] = {
        {SecureUri(server_.secure, "localhost", "/status/200"), true, ""},
        {SecureUri(server_.secure, "127.0.0.1", "/status/200"), true, ""},
        {SecureUri(server_.untrusted, "localhost", "/"), false, "certificate verify failed"},
        {SecureUri(server_.otherHost, "localhost", "/"), false, "Unacceptable certificate from localhost"},
        {SecureUri(server_.otherHost, "127.0.0.1", "/"), false, "Unacceptable certificate from 127.0.0.1"},
        {SecureUri(server_.tlsOld, "localhost", "/"), false, "protocol version"},
    };
    for (const auto& c : cases) {
        CallbackRecord record;
        auto builder = Builder(c.uri);
        record.Attach(builder);
        RunToEnd(builder.BuildRequest(), record);
        const Events events = record.Events();
        ASSERT_EQ(events.size(), c.succeeds ? 3u : 2u) << c.uri << ::testing::PrintToString(events);
        if (c.succeeds) {
            EXPECT_EQ(events.back(), "completed") << c.uri;
        } else {
            EXPECT_EQ(events.back().rfind("failed -1 ", 0), 0u) << c.uri << ": " << events.back();
            EXPECT_NE(events.back().find(c.reason), std::string::npos) << c.uri << ": " << events.back();
        }
    }
}

TEST_F(HttpsAndSessionTest, EachThreadKeepsItsOwnConnection) {
    auto session = Session(server_.PlainUri("/"));
    auto other = std::make_shared<test::QueueDispatcher>();
    std::vector<std::string> connections;
    for (const auto& dispatcher : {dispatcher_, dispatcher_, other, dispatcher_, other}) {
        CallbackRecord record;
        auto builder = Builder(server_.PlainUri("/connection"));
        record.Attach(builder);
        auto request = builder.WithSession(session).WithDispatcher(dispatcher).BuildRequest();
        RunToEnd(request, record);
        other->WaitIdle();
        // A failed request has no body, and empty bodies would compare equal.
        ASSERT_EQ(record.Events().back(), "completed") << ::testing::PrintToString(record.Events());
        connections.push_back(record.Body());
    }
    EXPECT_EQ(connections[0], connections[1]);
    EXPECT_EQ(connections[0], connections[3]);
    EXPECT_EQ(connections[2], connections[4]);
    EXPECT_NE(connections[0], connections[2]);
}

TEST_F(HttpsAndSessionTest, APartlyReadBodyLeavesTheConnectionReusable) {
    server_.WriteFile("/dyn/large.txt", std::string(300000, 'a'));
    auto session = Session(server_.PlainUri("/"));
    const auto run = [&](const std::string& path, size_t readBytes) {
        CallbackRecord record;
        auto builder = Builder(server_.PlainUri(path));
        record.Attach(builder);
        // Reads only the start of the body; the session drains the rest.
        builder.WithSession(session).WithReadResponseCallback(
            [readBytes](const std::shared_ptr<IRequest>&, std::istream& body) {
                std::string part(readBytes, '\0');
                body.read(&part[0], static_cast<std::streamsize>(readBytes));
            });
        RunToEnd(builder.BuildRequest(), record);
        return record.Events().back();
    };
    CallbackRecord first;
    auto firstBuilder = Builder(server_.PlainUri("/connection"));
    first.Attach(firstBuilder);
    RunToEnd(firstBuilder.WithSession(session).BuildRequest(), first);
    for (const char* path : {"/dyn/large.txt", "/status/404"}) {
        EXPECT_EQ(run(path, 10).rfind(std::string(path) == "/status/404" ? "failed 404" : "completed", 0), 0u);
    }
    CallbackRecord last;
    auto lastBuilder = Builder(server_.PlainUri("/connection"));
    last.Attach(lastBuilder);
    RunToEnd(lastBuilder.WithSession(session).BuildRequest(), last);
    EXPECT_EQ(first.Body(), last.Body()) << "the same connection served every request";
}

TEST_F(HttpsAndSessionTest, AnAbortedSessionAnswersLocally) {
    auto session = std::dynamic_pointer_cast<PocoHttpSession>(Session(server_.PlainUri("/")));
    ASSERT_TRUE(session);
    session->Abort();
    session->Abort();
    EXPECT_TRUE(session->IsAborted());
    Poco::Net::HTTPRequest request("GET", "/status/200", Poco::Net::HTTPMessage::HTTP_1_1);
    bool wrote = false;
    int status = 0;
    std::string reason;
    std::string body = "unread";
    session->SendRequestAndReceiveResponse([&wrote](std::ostream&) { wrote = true; },
                                           [&](const Poco::Net::HTTPResponse& response, std::istream& stream) {
                                               status = static_cast<int>(response.getStatus());
                                               reason = response.getReason();
                                               body.assign(std::istreambuf_iterator<char>(stream),
                                                           std::istreambuf_iterator<char>());
                                           },
                                           &request);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(reason, "Reusing an aborted PocoHttpSession");
    EXPECT_EQ(body, "");
}

TEST_F(HttpsAndSessionTest, SessionsServeTheirOriginOnly) {
    auto session = Session("https://cdn.example/live/playlist.m3u8");
    const struct {
        const char* uri;
        bool valid;
    } cases[] = {
        {"https://cdn.example/other/segment.ts?x=1#f", true},
        {"https://cdn.example:443/x", true},
        {"https://user@cdn.example/x", true},
        {"http://cdn.example/x", false},
        {"https://cdn.example:8443/x", false},
        {"https://other.example/x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(session->IsValidForUri(c.uri), c.valid) << c.uri;
    }
    EXPECT_ANY_THROW(session->IsValidForUri("http://[bad"));
}

TEST_F(HttpsAndSessionTest, SessionBuilderRefusesWhatItCannotBuild) {
    class OtherContext : public ISslContext {};
    const struct {
        std::shared_ptr<const ISslContext> context;
        std::string uri;
        const char* message;
    } cases[] = {
        {sslContext_, "", "URI can not be empty"},
        {std::make_shared<OtherContext>(), "https://a.example", "SSL context cannot be null"},
        {nullptr, "https://a.example", "SSL context cannot be null"},
    };
    for (const auto& c : cases) {
        try {
            HttpSessionBuilder(c.context, futureFactory_).WithUri(c.uri).BuildHttpSession();
            ADD_FAILURE() << c.message;
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find(c.message), std::string::npos) << exception.what();
        }
    }
}

// Without the test authority the system's trust store knows nothing of the test server.
TEST(HttpsTrustStoreTest, TheSystemTrustStoreDoesNotKnowTheTestAuthority) {
    test::NginxServer server;
    auto sslContext = std::make_shared<const PocoSslContext>();
    auto futureFactory = test::MakeFutureFactory();
    auto dispatcher = std::make_shared<test::QueueDispatcher>();
    HttpRequestBuilder builder(std::make_shared<test::ManualTimerFactory>(),
                               std::make_shared<const HttpSessionBuilderFactory>(sslContext, futureFactory), sslContext,
                               std::make_shared<const DecoderFactory>(), std::make_shared<const EncoderFactory>());
    CallbackRecord record;
    // The address itself: "localhost" may resolve to ::1 first, where the server does not listen and another
    // test's plain server may hold the same port number.
    builder.WithUri(server.SecureUri("/status/200", "127.0.0.1")).WithDispatcher(dispatcher);
    record.Attach(builder);
    auto request = builder.BuildRequest();
    request->Run();
    ASSERT_TRUE(record.WaitForEnd());
    ASSERT_EQ(record.Events().size(), 2u);
    EXPECT_EQ(record.Events().back().rfind("failed -1 ", 0), 0u) << record.Events().back();
    EXPECT_NE(record.Events().back().find("certificate verify failed"), std::string::npos) << record.Events().back();
}

}  // namespace
}  // namespace http
}  // namespace tavrin
