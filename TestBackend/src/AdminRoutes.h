#pragma once

#include "DigestTokenAuthority.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace Poco {
namespace Net {
class HTTPServerRequest;
class HTTPServerResponse;
}  // namespace Net
}  // namespace Poco

namespace tavrin {
namespace testbackend {

// The admin API's token routes. "POST /kovra/auth" and "POST /kovra/stream" check the run's application id
// and secret; "POST /backend/auth" and "POST /backend/stream" stand for an application's own backend, which
// mints for whatever it is asked and refuses a body carrying "applicationId" or "secret" (credentials never
// travel there). A stream token carries the body's "sessionId" ("*" for any session), "originStreamId",
// "capabilities" and "alternateOriginStreamIds". Answers are JSON objects with "status" and the token.
class AdminRoutes {
public:
    AdminRoutes(std::shared_ptr<const DigestTokenAuthority> tokens, std::string applicationId, std::string secret,
                std::chrono::milliseconds tokenLifetime);

    static bool Serves(const std::string& path);
    void Serve(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response);

    // The next `count` requests answer this HTTP status with an empty object instead.
    void SetFailureStreak(int count, int status);
    // Requests served, failures included.
    int GetRequestCount() const;

private:
    struct Answer {
        int status;
        std::string body;
    };
    Answer Handle(const std::string& path, const std::string& body);

    const std::shared_ptr<const DigestTokenAuthority> tokens_;
    const std::string applicationId_;
    const std::string secret_;
    const std::chrono::milliseconds tokenLifetime_;
    mutable std::mutex mutex_;
    int failures_ = 0;
    int failureStatus_ = 500;
    int requests_ = 0;
};

}  // namespace testbackend
}  // namespace tavrin
