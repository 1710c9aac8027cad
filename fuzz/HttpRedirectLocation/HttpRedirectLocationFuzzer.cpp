// A redirection's Location comes from a server: the first byte picks the status and whether the
// request is a POST with a body, the rest is the header's value. The request either follows with a
// next hop that can be sent as it is (an http or https URI with a host, no blank or control byte,
// and, off the first origin, neither user information, the caller's headers nor the body), or hands
// the caller a failure with a reason. Nothing is thrown.
#include "Http/RedirectableHttpRequest.h"

#include <Poco/URI.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tavrin::http;

constexpr const char* kFirstUri = "https://user:secret@api.example.com/v1/rooms?token=abc";
constexpr int kStatuses[] = {301, 302, 303, 307, 308};

class Session : public ISession {
public:
    void Abort() override {}
    bool IsAborted() const override { return false; }
    bool IsValidForUri(const std::string& uri) const override { return uri.rfind("https://api.example.com/", 0) == 0; }
};

class Hop : public IRequest, public std::enable_shared_from_this<Hop> {
public:
    Hop(HttpRequestTarget target, RequestCallbacks callbacks)
        : target(std::move(target)), callbacks(std::move(callbacks)) {}
    void Print(std::ostream* stream) const override { *stream << "Hop"; }
    void Abort() override {}
    void Run() override {}

    HttpRequestTarget target;
    RequestCallbacks callbacks;
};

[[noreturn]] void Fail(const char* what, const std::string& location, const std::string& detail) {
    std::fprintf(stderr, "%s for location [%s]: [%s]\n", what, location.c_str(), detail.c_str());
    std::abort();
}

bool IsSendable(const std::string& uri) {
    for (const char c : uri) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const int status = kStatuses[(data[0] & 0x7) % 5];
    const bool postWithBody = (data[0] & 0x8) != 0;
    const std::string location(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<std::shared_ptr<Hop>> hops;
    std::vector<std::string> failures;
    RequestCallbacks callbacks;
    callbacks.completed = [](const std::shared_ptr<IRequest>&) {};
    callbacks.failed = [&](const std::shared_ptr<IRequest>&, int, const HttpHeaders&, const std::string& message,
                           std::chrono::microseconds*) {
        failures.push_back(message);
        return false;
    };
    if (postWithBody) {
        callbacks.writeBody = [](const std::shared_ptr<IRequest>&, std::ostream& body) { body << "body"; };
    }
    const auto request = std::make_shared<RedirectableHttpRequest>(
        kFirstUri, postWithBody ? MethodType::POST : MethodType::GET, std::make_shared<Session>(),
        [](const std::string&) { return std::make_shared<Session>(); },
        [&](const HttpRequestTarget& target, const std::shared_ptr<ISession>&, const RequestCallbacks& hopCallbacks) {
            hops.push_back(std::make_shared<Hop>(target, hopCallbacks));
            return hops.back();
        },
        callbacks, 4);
    request->Run();
    std::chrono::microseconds delay{0};
    const HttpHeaders headers = {{"Location", location}};
    if (hops.size() != 1 || hops[0]->callbacks.failed(hops[0], status, headers, "redirected", &delay)) {
        Fail("the first hop retried", location, "");
    }

    if (hops.size() == 1) {
        if (failures.size() != 1 || failures[0].empty() || failures[0] == "redirected") {
            Fail("a refusal gave the caller no reason", location, failures.empty() ? "" : failures[0]);
        }
        return 0;
    }
    const Hop& next = *hops.back();
    if (hops.size() != 2 || !failures.empty()) {
        Fail("a followed redirection also failed", location, next.target.uri);
    }
    if (!IsSendable(next.target.uri)) {
        Fail("the next hop carries a blank or control byte", location, next.target.uri);
    }
    Poco::URI parsed;
    try {
        parsed = Poco::URI(next.target.uri);
    } catch (const std::exception& exception) {
        Fail("the next hop does not parse", location, next.target.uri + ": " + exception.what());
    }
    if ((parsed.getScheme() != "http" && parsed.getScheme() != "https") || parsed.getHost().empty()) {
        Fail("the next hop is not an http URI with a host", location, next.target.uri);
    }
    const bool sameOrigin =
        parsed.getScheme() == "https" && parsed.getHost() == "api.example.com" && parsed.getPort() == 443;
    if (!sameOrigin && (next.target.sendsCallerHeaders || !parsed.getUserInfo().empty() ||
                        static_cast<bool>(next.callbacks.writeBody))) {
        Fail("the next hop carries the first origin's credentials or body", location, next.target.uri);
    }
    if (status == 303 && next.target.method != MethodType::GET) {
        Fail("a 303 was not followed with a GET", location, next.target.uri);
    }
    return 0;
}
