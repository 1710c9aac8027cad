#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {

// The session id of a token that any session may subscribe with.
constexpr const char* kAnySessionId = "*";

// What a token grants. Kind "auth" opens a session; kind "stream" sets up one stream of one session:
// with an origin stream it may only subscribe to that stream, without one it may only publish.
struct TokenClaims {
    std::string type;
    std::string sessionId;
    std::string originStreamId;
    // Milliseconds since 1970.
    int64_t expires = 0;
    std::vector<std::string> capabilities;
    // A stream token with a required tag ("channelId:<id>", "channelAlias:<alias>", ...) only sets up
    // streams that carry that tag, or subscribes to them.
    std::string requiredTag;
    // A subscribing token of session "*" (any session) may also subscribe to these streams.
    std::vector<std::string> alternateOriginStreamIds;
};

// Mints and checks "DIGEST:" tokens: "DIGEST:" and the Base64 of {"applicationId", "digest", "token"},
// where "token" is the JSON text of the claims and "digest" the Base64 of its HMAC-SHA256 under a key
// drawn at random for this authority.
class DigestTokenAuthority {
public:
    explicit DigestTokenAuthority(std::string applicationId);

    std::string Mint(const TokenClaims& claims) const;
    // The claims of a token this authority minted for its application and that has not expired by
    // `now` (milliseconds since 1970); nothing for any other text.
    std::optional<TokenClaims> Verify(const std::string& token, int64_t now) const;

private:
    std::string Digest(const std::string& text) const;

    std::string applicationId_;
    std::string key_;
};

}  // namespace testbackend
}  // namespace tavrin
