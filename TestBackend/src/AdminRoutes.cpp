/*
 * Answers HTTP requests for tokens: Serves tells whether a path belongs here, Serve reads the
 * request and writes the reply, and Handle decides status and body in between. A POST is first
 * counted and may use up one forced failure. It must then parse as a JSON object and pass the
 * credential rule of its path before the token authority signs any claims. The request counter and
 * the failure streak are the only state that changes, and one mutex guards both.
 */
#include "AdminRoutes.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/JSON/Stringifier.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/StreamCopier.h>

#include <sstream>
#include <utility>
#include <vector>

namespace tavrin {
namespace testbackend {

namespace {

constexpr const char* kAdminPlatformAuthPath = "/kovra/auth";
constexpr const char* kAdminPlatformStreamPath = "/kovra/stream";
constexpr const char* kAdminBackendAuthPath = "/backend/auth";
constexpr const char* kAdminBackendStreamPath = "/backend/stream";

std::string AdminStringify(const Poco::JSON::Object& object) {
    std::ostringstream text;
    Poco::JSON::Stringifier::stringify(object, text);
    return text.str();
}

std::string AdminStatusBody(const std::string& status) {
    Poco::JSON::Object object;
    object.set("status", status);
    return AdminStringify(object);
}

// A member that is missing or is not an array gives a null pointer, which the loop condition turns
// into an empty list. Elements are converted to text, so a number 5 arrives as "5".
std::vector<std::string> AdminStrings(const Poco::JSON::Object::Ptr& body, const char* name) {
    std::vector<std::string> values;
    const auto array = body->getArray(name);
    for (size_t index = 0; array && index < array->size(); ++index) {
        values.push_back(array->getElement<std::string>(static_cast<unsigned int>(index)));
    }
    return values;
}

// Uses the wall clock because the result becomes an absolute expiry inside a token; a steady
// clock's epoch would mean nothing to whoever checks it elsewhere.
int64_t AdminNowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

AdminRoutes::AdminRoutes(std::shared_ptr<const DigestTokenAuthority> tokens, std::string applicationId,
                         std::string secret, std::chrono::milliseconds tokenLifetime)
    : tokens_(std::move(tokens)),
      applicationId_(std::move(applicationId)),
      secret_(std::move(secret)),
      tokenLifetime_(tokenLifetime) {}

// The match is exact, so the caller must cut off any query first: "/kovra/auth?x=1" is not
// recognised.
bool AdminRoutes::Serves(const std::string& path) {
    return path == kAdminPlatformAuthPath || path == kAdminPlatformStreamPath || path == kAdminBackendAuthPath ||
           path == kAdminBackendStreamPath;
}

// Replaces a running streak instead of adding to it, and a count of 0 ends it. Both fields change
// under one lock, so Handle cannot pair a new count with an old status.
void AdminRoutes::SetFailureStreak(int count, int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_ = count;
    failureStatus_ = status;
}

int AdminRoutes::GetRequestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void AdminRoutes::Serve(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) {
    std::string body;
    Poco::StreamCopier::copyToString(request.stream(), body);
    // Stands for any method but POST. Such a request never reaches Handle, so it neither raises
    // the request count nor uses up a forced failure.
    Answer answer{405, AdminStatusBody("method-not-allowed")};
    if (request.getMethod() == Poco::Net::HTTPRequest::HTTP_POST) {
        // Without a '?' find returns npos and substr keeps the whole URI.
        answer = Handle(request.getURI().substr(0, request.getURI().find('?')), body);
    }
    response.setStatus(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(answer.status));
    response.setContentType("application/json");
    // The length must be set before send(), which writes the headers out.
    response.setContentLength(static_cast<std::streamsize>(answer.body.size()));
    response.send() << answer.body;
}

AdminRoutes::Answer AdminRoutes::Handle(const std::string& path, const std::string& text) {
    {
        // The lock covers only the counters; parsing and minting run outside it, so requests do
        // not wait for each other there.
        std::lock_guard<std::mutex> lock(mutex_);
        ++requests_;
        // Comes before any look at the body: after SetFailureStreak(2, 503) the next two POSTs get
        // 503 even if malformed, and the third is handled normally.
        if (failures_ > 0) {
            --failures_;
            return Answer{failureStatus_, "{}"};
        }
    }
    Poco::JSON::Object::Ptr body;
    try {
        Poco::JSON::Parser parser;
        body = parser.parse(text).extract<Poco::JSON::Object::Ptr>();
    } catch (const std::exception&) {
        // Poco's exceptions derive from std::exception: no JSON, or no object.
        return Answer{400, AdminStatusBody("bad-request")};
    }
    // Expects a path that Serves accepts; any other one would be handled like "/backend/stream".
    const bool platform = path == kAdminPlatformAuthPath || path == kAdminPlatformStreamPath;
    const bool credentials = body->has("applicationId") || body->has("secret");
    // Platform paths need both values to match. On backend paths the mere presence of either
    // member refuses the request, even with the right values.
    if (platform ? (body->optValue<std::string>("applicationId", "") != applicationId_ ||
                    body->optValue<std::string>("secret", "") != secret_)
                 : credentials) {
        return Answer{401, AdminStatusBody("unauthorized")};
    }
    TokenClaims claims;
    claims.expires = AdminNowMilliseconds() + tokenLifetime_.count();
    Poco::JSON::Object answer;
    answer.set("status", "ok");
    if (path == kAdminPlatformAuthPath || path == kAdminBackendAuthPath) {
        // The other claims stay empty here, so a session or stream named in the body of an auth
        // request has no effect.
        claims.type = "auth";
        answer.set("authenticationToken", tokens_->Mint(claims));
        return Answer{200, AdminStringify(answer)};
    }
    claims.type = "stream";
    claims.sessionId = body->optValue<std::string>("sessionId", "");
    claims.originStreamId = body->optValue<std::string>("originStreamId", "");
    claims.capabilities = AdminStrings(body, "capabilities");
    claims.alternateOriginStreamIds = AdminStrings(body, "alternateOriginStreamIds");
    // A session id is required, and the any-session id also needs an origin stream: a body with
    // only a concrete "sessionId" passes, one with only kAnySessionId gets 400.
    if (claims.sessionId.empty() || (claims.sessionId == kAnySessionId && claims.originStreamId.empty())) {
        // Any session may only subscribe, to a stream named here.
        return Answer{400, AdminStatusBody("bad-request")};
    }
    answer.set("streamToken", tokens_->Mint(claims));
    return Answer{200, AdminStringify(answer)};
}

}  // namespace testbackend
}  // namespace tavrin
