#include "Http/RedirectableHttpRequest.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace tavrin {
namespace http {
namespace {

class FakeSession : public ISession {
public:
    explicit FakeSession(std::string origin) : origin_(std::move(origin)) {}
    void Abort() override {}
    bool IsAborted() const override { return false; }
    bool IsValidForUri(const std::string& uri) const override {
        return uri.compare(0, origin_.size(), origin_) == 0 &&
               (uri.size() == origin_.size() || uri[origin_.size()] == '/');
    }
    const std::string& GetOrigin() const { return origin_; }

private:
    std::string origin_;
};

// One hop: records what it was generated with; the test plays the server through Fail.
class FakeHop : public IRequest, public std::enable_shared_from_this<FakeHop> {
public:
    FakeHop(HttpRequestTarget target, std::shared_ptr<ISession> session, RequestCallbacks callbacks)
        : target(std::move(target)), session(std::move(session)), callbacks(std::move(callbacks)) {}

    void Print(std::ostream* stream) const override { *stream << "FakeHop[" << target.uri << "]"; }
    void Abort() override {
        ++aborts;
        if (callbacks.aborted) {
            callbacks.aborted(shared_from_this());
        }
    }
    void Run() override { ++runs; }

    bool Fail(int status, const HttpHeaders& headers, const std::string& message = "reason") {
        std::chrono::microseconds delay{0};
        return callbacks.failed(shared_from_this(), status, headers, message, &delay);
    }

    HttpRequestTarget target;
    std::shared_ptr<ISession> session;
    RequestCallbacks callbacks;
    int runs = 0;
    int aborts = 0;
};

struct Failure {
    std::shared_ptr<IRequest> request;
    int status;
    std::string message;
};

class RedirectableHttpRequestTest : public ::testing::Test {
protected:
    std::shared_ptr<RedirectableHttpRequest> Make(const std::string& uri, MethodType method = MethodType::GET,
                                                  uint64_t maxRedirections = 10, bool withBody = false) {
        callbacks.completed = [this](const std::shared_ptr<IRequest>& request) { completed.push_back(request); };
        callbacks.failed = [this](const std::shared_ptr<IRequest>& request, int status, const HttpHeaders&,
                                  const std::string& message, std::chrono::microseconds*) {
            failures.push_back({request, status, message});
            return false;
        };
        callbacks.aborted = [this](const std::shared_ptr<IRequest>& request) { aborted.push_back(request); };
        if (withBody) {
            callbacks.writeBody = [](const std::shared_ptr<IRequest>&, std::ostream& body) { body << "body"; };
        }
        auto session = std::make_shared<FakeSession>(OriginOf(uri));
        return std::make_shared<RedirectableHttpRequest>(
            uri, method, session,
            [this](const std::string& next) {
                providerUris.push_back(next);
                return std::make_shared<FakeSession>(OriginOf(next));
            },
            [this](const HttpRequestTarget& target, const std::shared_ptr<ISession>& session,
                   const RequestCallbacks& hopCallbacks) {
                hops.push_back(std::make_shared<FakeHop>(target, session, hopCallbacks));
                return hops.back();
            },
            callbacks, maxRedirections);
    }

    static std::string OriginOf(const std::string& uri) {
        const size_t slash = uri.find('/', uri.find("//") + 2);
        return uri.substr(0, slash);
    }

    std::shared_ptr<FakeHop> LastHop() { return hops.back(); }

    RequestCallbacks callbacks;
    std::vector<std::shared_ptr<FakeHop>> hops;
    std::vector<std::string> providerUris;
    std::vector<std::shared_ptr<IRequest>> completed;
    std::vector<Failure> failures;
    std::vector<std::shared_ptr<IRequest>> aborted;
};

std::string Printed(const IRequest& request) {
    std::ostringstream stream;
    request.Print(&stream);
    return stream.str();
}

TEST_F(RedirectableHttpRequestTest, ConstructionChecksItsArgumentsInOrder) {
    auto session = std::make_shared<FakeSession>("https://a");
    auto provider = [](const std::string&) { return std::shared_ptr<ISession>(); };
    auto generator = [](const HttpRequestTarget&, const std::shared_ptr<ISession>&, const RequestCallbacks&) {
        return std::shared_ptr<IRequest>();
    };
    RequestCallbacks none;
    RequestCallbacks some;
    some.completed = [](const std::shared_ptr<IRequest>&) {};
    const struct {
        RequestCallbacks callbacks;
        std::shared_ptr<ISession> session;
        RedirectableHttpRequest::SessionProvider provider;
        RedirectableHttpRequest::RequestGenerator generator;
        uint64_t maxRedirections;
        const char* message;
    } cases[] = {
        {none, session, provider, generator, 10,
         "At least one of completed callback and readResponse callback should not be null"},
        {some, nullptr, provider, generator, 10, "Session cannot be null"},
        {some, session, nullptr, generator, 10, "Session provider function cannot be null"},
        {some, session, provider, generator, 0, "Request must allow at least one redirection"},
        {some, session, provider, nullptr, 10, "Request generation function cannot be null"},
    };
    for (const auto& c : cases) {
        try {
            auto copy = c.generator;
            RedirectableHttpRequest("https://a/x", MethodType::GET, c.session, c.provider, std::move(copy), c.callbacks,
                                    c.maxRedirections);
            ADD_FAILURE() << c.message;
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find(c.message), std::string::npos) << exception.what();
        }
    }
}

TEST_F(RedirectableHttpRequestTest, PrintsRemainingCountAndTheCurrentHop) {
    auto request = Make("https://a.example/x?token=1");
    EXPECT_EQ(Printed(*request), "RedirectableHttpRequest[remainingRedirections=[10], request=[Uninitialized]]");
    request->Run();
    EXPECT_EQ(Printed(*request),
              "RedirectableHttpRequest[remainingRedirections=[10], request=[FakeHop[https://a.example/x?token=1]]]");
    ASSERT_EQ(hops.size(), 1u);
    EXPECT_EQ(hops[0]->runs, 1);
    try {
        request->Run();
        ADD_FAILURE();
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Cannot run request twice"), std::string::npos);
    }
}

TEST_F(RedirectableHttpRequestTest, FollowsRedirectStatusesAndResolvesRelativeLocations) {
    const struct {
        int status;
        const char* headerName;
        const char* location;
        const char* next;
    } cases[] = {
        {301, "Location", "https://a.example/moved", "https://a.example/moved"},
        {302, "location", "/root?x=1", "https://a.example/root?x=1"},
        {307, "LOCATION", "sibling", "https://a.example/dir/sibling"},
        {308, "LoCaTiOn", "../up", "https://a.example/up"},
        {302, "Location", "//a.example:443/same", "https://a.example/same"},
    };
    for (const auto& c : cases) {
        hops.clear();
        auto request = Make("https://a.example/dir/page");
        request->Run();
        auto first = LastHop();
        EXPECT_FALSE(first->Fail(c.status, {{c.headerName, c.location}}));
        ASSERT_EQ(hops.size(), 2u) << c.location;
        EXPECT_EQ(LastHop()->target.uri, c.next);
        EXPECT_EQ(LastHop()->target.method, MethodType::GET);
        EXPECT_TRUE(LastHop()->target.sendsCallerHeaders);
        EXPECT_EQ(LastHop()->session, first->session) << "same origin keeps the session";
        EXPECT_EQ(LastHop()->runs, 1);
    }
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(providerUris.empty());
}

TEST_F(RedirectableHttpRequestTest, NonRedirectStatusesGoToTheCallerWithTheOuterRequest) {
    for (int status : {300, 304, 305, 306, 404, 500}) {
        hops.clear();
        failures.clear();
        auto request = Make("https://a.example/x");
        request->Run();
        LastHop()->Fail(status, {{"Location", "/elsewhere"}}, "reason");
        EXPECT_EQ(hops.size(), 1u) << status;
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].status, status);
        EXPECT_EQ(failures[0].message, "reason");
        EXPECT_EQ(failures[0].request, request);
    }
}

TEST_F(RedirectableHttpRequestTest, SeeOtherTurnsIntoGetWithoutBodyAndOtherRedirectsKeepTheMethod) {
    const struct {
        MethodType method;
        int status;
        MethodType nextMethod;
        bool sendsBody;
    } cases[] = {
        {MethodType::POST, 303, MethodType::GET, false}, {MethodType::PUT, 303, MethodType::GET, false},
        {MethodType::HEAD, 303, MethodType::HEAD, true}, {MethodType::POST, 307, MethodType::POST, true},
        {MethodType::POST, 308, MethodType::POST, true}, {MethodType::POST, 302, MethodType::POST, true},
    };
    for (const auto& c : cases) {
        hops.clear();
        auto request = Make("https://a.example/x", c.method, 10, true);
        request->Run();
        EXPECT_TRUE(static_cast<bool>(LastHop()->callbacks.writeBody));
        LastHop()->Fail(c.status, {{"Location", "/next"}});
        ASSERT_EQ(hops.size(), 2u);
        EXPECT_EQ(LastHop()->target.method, c.nextMethod) << c.status;
        EXPECT_EQ(static_cast<bool>(LastHop()->callbacks.writeBody), c.sendsBody) << c.status;
        // Once dropped, the body stays dropped on later hops.
        LastHop()->Fail(307, {{"Location", "/again"}});
        EXPECT_EQ(static_cast<bool>(LastHop()->callbacks.writeBody), c.sendsBody) << c.status;
    }
}

TEST_F(RedirectableHttpRequestTest, AnotherOriginGetsNoCallerHeadersBodyOrUserInformation) {
    auto request = Make("https://a.example/x");
    request->Run();
    LastHop()->Fail(302, {{"Location", "https://user:secret@cdn.example/segment?sig=1"}});
    ASSERT_EQ(hops.size(), 2u);
    EXPECT_EQ(LastHop()->target.uri, "https://cdn.example/segment?sig=1");
    EXPECT_FALSE(LastHop()->target.sendsCallerHeaders);
    EXPECT_FALSE(static_cast<bool>(LastHop()->callbacks.writeBody));
    ASSERT_EQ(providerUris.size(), 1u);
    EXPECT_EQ(providerUris[0], "https://cdn.example/segment?sig=1");
    EXPECT_EQ(std::static_pointer_cast<FakeSession>(LastHop()->session)->GetOrigin(), "https://cdn.example");

    // Coming back to the first origin does not bring the headers back.
    LastHop()->Fail(302, {{"Location", "https://a.example/y"}});
    EXPECT_FALSE(LastHop()->target.sendsCallerHeaders);

    // https to http and another port are other origins too.
    for (const char* location : {"http://a.example/x", "https://a.example:8443/x"}) {
        hops.clear();
        auto other = Make("https://a.example/x");
        other->Run();
        LastHop()->Fail(301, {{"Location", location}});
        ASSERT_EQ(hops.size(), 2u);
        EXPECT_FALSE(LastHop()->target.sendsCallerHeaders) << location;
    }
}

TEST_F(RedirectableHttpRequestTest, ABodyIsNeverResentToAnotherOrigin) {
    auto request = Make("https://a.example/upload", MethodType::POST, 10, true);
    request->Run();
    LastHop()->Fail(307, {{"Location", "https://b.example/upload"}});
    EXPECT_EQ(hops.size(), 1u);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].status, 307);
    EXPECT_EQ(failures[0].message, "Redirect to another origin would resend the request body");

    // A 303 drops the body, so it may go anywhere.
    LastHop()->Fail(303, {{"Location", "https://b.example/result"}});
    ASSERT_EQ(hops.size(), 2u);
    EXPECT_EQ(LastHop()->target.method, MethodType::GET);
}

TEST_F(RedirectableHttpRequestTest, StopsAfterTheMaximumWithTooManyRedirects) {
    auto request = Make("https://a.example/0");
    request->Run();
    for (int hop = 1; hop <= 10; ++hop) {
        LastHop()->Fail(302, {{"Location", "/" + std::to_string(hop)}});
        ASSERT_EQ(hops.size(), static_cast<size_t>(hop + 1));
    }
    EXPECT_TRUE(failures.empty());
    LastHop()->Fail(302, {{"Location", "/11"}});
    EXPECT_EQ(hops.size(), 11u);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].status, 302);
    EXPECT_EQ(failures[0].message, "Too many redirects");
}

TEST_F(RedirectableHttpRequestTest, UnusableLocationsGoToTheCaller) {
    const struct {
        HttpHeaders headers;
        const char* message;
    } cases[] = {
        {{}, "reason"},
        {{{"Location", "ftp://a.example/file?k=v"}}, "Unsupported redirect location [ftp://a.example/file?k=***]"},
        {{{"Location", "http://[bad"}}, "Invalid redirect location [http://[bad]"},
    };
    for (const auto& c : cases) {
        hops.clear();
        failures.clear();
        auto request = Make("https://a.example/x", MethodType::GET, 2);
        request->Run();
        LastHop()->Fail(302, c.headers);
        EXPECT_EQ(hops.size(), 1u);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].message, c.message);
        EXPECT_NE(Printed(*request).find("remainingRedirections=[1]"), std::string::npos) << "count still used";
    }
}

// The target goes into the next request line as it stands: a blank or a control character there would
// end the line early or start a header of the location's choosing.
TEST_F(RedirectableHttpRequestTest, BlanksAndControlCharactersInTheTargetArePercentEncoded) {
    const struct {
        std::string location;
        const char* next;
    } cases[] = {
        {"https://a.example/p?q=a b HTTP/1.1", "https://a.example/p?q=a%20b%20HTTP/1.1"},
        {"/p?x=1\r\nX-Injected: 1", "https://a.example/p?x=1%0D%0AX-Injected:%201"},
        {"/p?tab=\t&del=\x7f&nul=" + std::string(1, '\0') + "&low=\x01\x1f",
         "https://a.example/p?tab=%09&del=%7F&nul=%00&low=%01%1F"},
        {"/a b/\x7f?", "https://a.example/a%20b/%7F"},
        {"other page?q", "https://a.example/dir/other%20page?q"},
        {"/p?already=%20&plain=caf\xc3\xa9", "https://a.example/p?already=%20&plain=caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        hops.clear();
        failures.clear();
        auto request = Make("https://a.example/dir/page");
        request->Run();
        LastHop()->Fail(302, {{"Location", c.location}});
        ASSERT_EQ(hops.size(), 2u) << ::testing::PrintToString(c.location);
        EXPECT_EQ(LastHop()->target.uri, c.next);
        EXPECT_TRUE(LastHop()->target.sendsCallerHeaders);
        EXPECT_TRUE(failures.empty());
    }
}

// No host holds a blank or a control character; the refusal's message carries them escaped, so that a
// location cannot forge lines in the log that prints it.
TEST_F(RedirectableHttpRequestTest, ControlCharactersInTheAuthorityAreRefusedAndEscapedInTheMessage) {
    const struct {
        std::string location;
        const char* message;
    } cases[] = {
        {"https://a b.example/x", "Invalid redirect location [https://a%20b.example/x]"},
        {"https://a.example\r\n/x", "Invalid redirect location [https://a.example%0D%0A/x]"},
        {"https://us er:pw@a.example/x", "Invalid redirect location [https://us%20er:***@a.example/x]"},
        {"http://[bad\r\n2024-01-01 FORGED line",
         "Invalid redirect location [http://[bad%0D%0A2024-01-01%20FORGED%20line]"},
        {"ftp://a.example/\x1b[31m?k=v", "Unsupported redirect location [ftp://a.example/%1B[31m?k=***]"},
        // Read as the host "[x", which would be written back without its closing bracket.
        {"http://[[x]y", "Invalid redirect location [http://[[x]y]"},
    };
    for (const auto& c : cases) {
        hops.clear();
        failures.clear();
        auto request = Make("https://a.example/x");
        request->Run();
        LastHop()->Fail(302, {{"Location", c.location}});
        EXPECT_EQ(hops.size(), 1u) << ::testing::PrintToString(c.location);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].status, 302);
        EXPECT_EQ(failures[0].message, c.message);
    }
}

TEST_F(RedirectableHttpRequestTest, AbortReachesTheCurrentHopOrReportsItselfBeforeRun) {
    auto request = Make("https://a.example/x");
    request->Run();
    LastHop()->Fail(302, {{"Location", "/y"}});
    request->Abort();
    request->Abort();
    EXPECT_EQ(hops[0]->aborts, 0);
    EXPECT_EQ(hops[1]->aborts, 1);
    ASSERT_EQ(aborted.size(), 1u);
    EXPECT_EQ(aborted[0], request);

    hops.clear();
    aborted.clear();
    auto notRun = Make("https://a.example/x");
    notRun->Abort();
    EXPECT_EQ(aborted.size(), 1u);
    notRun->Run();
    EXPECT_TRUE(hops.empty());
}

TEST_F(RedirectableHttpRequestTest, ForwardersCallNothingOnceTheCallerReleasedTheRequest) {
    auto request = Make("https://a.example/x");
    request->Run();
    auto hop = LastHop();
    request.reset();
    EXPECT_FALSE(hop->Fail(302, {{"Location", "/y"}}));
    hop->callbacks.completed(hop);
    EXPECT_EQ(hops.size(), 1u);
    EXPECT_TRUE(completed.empty());
    EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace http
}  // namespace tavrin
