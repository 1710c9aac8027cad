#pragma once

#include "Common/Http/IRequest.h"
#include "Common/Http/ISession.h"
#include "Common/Http/RequestCallbacks.h"
#include "Http/HttpRequestTarget.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace http {

// Follows redirections (RFC 9110, section 15.4) by running one generated request per hop. The caller
// always sees this request in its callbacks. A 303 turns the request into a GET without a body; a
// relative location is resolved against the URI of the hop that received it; once a hop leaves the
// first request's origin, neither the body nor the caller's headers nor user information follow.
class RedirectableHttpRequest final : public IRequest, public std::enable_shared_from_this<RedirectableHttpRequest> {
public:
    using RequestGenerator = std::function<std::shared_ptr<IRequest>(
        const HttpRequestTarget& target, const std::shared_ptr<ISession>& session, const RequestCallbacks& callbacks)>;
    using SessionProvider = std::function<std::shared_ptr<ISession>(const std::string& uri)>;

    RedirectableHttpRequest(const std::string& uri, MethodType method, const std::shared_ptr<ISession>& session,
                            const SessionProvider& sessionProvider, RequestGenerator&& requestGenerator,
                            const RequestCallbacks& callbacks, uint64_t maxRedirections);

    void Print(std::ostream* stream) const override;
    void Abort() override;
    void Run() override;

private:
    struct Redirection;

    // Generates and runs the request of the current hop.
    void RunCurrentHop();
    // The failed callback of every hop: follows a redirection or hands the failure to the caller.
    bool OnHopFailed(const std::shared_ptr<IRequest>& self, int status, const HttpHeaders& headers,
                     const std::string& message, std::chrono::microseconds* retryDelay);
    // Empty when the redirection is followed; otherwise the message for the caller.
    std::string TryFollow(int status, const std::string& location);
    bool TryResolve(int status, const std::string& location, Redirection* redirection, std::string* refusal) const;

    const RequestCallbacks callbacks_;
    const RequestGenerator requestGenerator_;
    const SessionProvider sessionProvider_;
    const std::string firstUri_;

    // Touched on the caller's thread by the first Run and on the dispatcher's thread by later hops.
    std::shared_ptr<ISession> session_;
    HttpRequestTarget target_;
    bool leftFirstOrigin_ = false;
    // False once a 303 or a change of origin dropped the body.
    bool sendsBody_ = true;
    std::atomic<uint64_t> remainingRedirections_;

    // Read by Abort and Print on any thread.
    mutable std::mutex mutex_;
    std::shared_ptr<IRequest> currentRequest_;
    bool started_ = false;
    bool aborted_ = false;
};

}  // namespace http
}  // namespace tavrin
