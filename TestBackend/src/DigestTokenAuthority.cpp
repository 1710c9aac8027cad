/*
 * Mints and verifies self-contained tokens: the claims become JSON text, an HMAC-SHA256 of that
 * text is stored beside it in an outer JSON object, and the Base64 of the whole follows a fixed
 * prefix. Verify undoes these layers in reverse and checks the digest before it parses the claims.
 * The key is drawn at random in the constructor, so a token from one instance fails at another
 * that was constructed separately.
 */
#include "DigestTokenAuthority.h"

#include <Poco/Base64Decoder.h>
#include <Poco/Base64Encoder.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/JSON/Stringifier.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <sstream>
#include <stdexcept>

namespace tavrin {
namespace testbackend {

namespace {

constexpr const char* kPrefix = "DIGEST:";

std::string ToBase64(const std::string& bytes) {
    std::ostringstream text;
    Poco::Base64Encoder encoder(text);
    // Poco breaks encoded lines by default; length 0 turns that off and keeps the token on one
    // line.
    encoder.rdbuf()->setLineLength(0);
    encoder << bytes;
    // close() writes the last incomplete group and its padding; without it the end of the text
    // could be missing.
    encoder.close();
    return text.str();
}

std::string FromBase64(const std::string& text) {
    std::istringstream input(text);
    Poco::Base64Decoder decoder(input);
    std::ostringstream bytes;
    // Copies through the stream buffer because decoded bytes may contain whitespace, which
    // formatted extraction would skip.
    bytes << decoder.rdbuf();
    return bytes.str();
}

std::string Stringify(const Poco::JSON::Object& object) {
    std::ostringstream text;
    Poco::JSON::Stringifier::condense(object, text);
    return text.str();
}

}  // namespace

DigestTokenAuthority::DigestTokenAuthority(std::string applicationId)
    : applicationId_(std::move(applicationId)), key_(32, '\0') {
    // The fill above only sizes the buffer that is overwritten here. RAND_bytes returns 1 only on
    // success, and throwing otherwise means no authority exists without a drawn key.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&key_[0]), static_cast<int>(key_.size())) != 1) {
        throw std::runtime_error("Cannot draw the token key");
    }
}

// Returns the raw digest, not hex: 32 bytes for SHA-256, which become 44 Base64 characters in the
// token.
std::string DigestTokenAuthority::Digest(const std::string& text) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest, &size);
    return std::string(reinterpret_cast<const char*>(digest), size);
}

// Empty optional claims are left out, and Verify reads a missing one back as empty. The type, the
// expiry and the capabilities array are written even when empty or zero.
std::string DigestTokenAuthority::Mint(const TokenClaims& claims) const {
    Poco::JSON::Object inner;
    inner.set("type", claims.type);
    if (!claims.sessionId.empty()) {
        inner.set("sessionId", claims.sessionId);
    }
    if (!claims.originStreamId.empty()) {
        inner.set("originStreamId", claims.originStreamId);
    }
    inner.set("expires", claims.expires);
    Poco::JSON::Array capabilities;
    for (const auto& capability : claims.capabilities) {
        capabilities.add(capability);
    }
    inner.set("capabilities", capabilities);
    if (!claims.requiredTag.empty()) {
        inner.set("requiredTag", claims.requiredTag);
    }
    if (!claims.alternateOriginStreamIds.empty()) {
        Poco::JSON::Array alternates;
        for (const auto& alternate : claims.alternateOriginStreamIds) {
            alternates.add(alternate);
        }
        inner.set("alternateOriginStreamIds", alternates);
    }
    const std::string token = Stringify(inner);
    Poco::JSON::Object outer;
    outer.set("applicationId", applicationId_);
    outer.set("digest", ToBase64(Digest(token)));
    // Stored as a string, not as a nested object, so Verify hashes exactly the bytes signed here,
    // whatever the member order or spacing of a JSON writer.
    outer.set("token", token);
    return kPrefix + ToBase64(Stringify(outer));
}

// The time given must use the unit and epoch of the claims' expiry; AdminRoutes fills that with
// milliseconds since 1970.
std::optional<TokenClaims> DigestTokenAuthority::Verify(const std::string& token, int64_t now) const {
    // 7 is the length of kPrefix, here and in the substr below, and must change with it. A shorter
    // token compares unequal, so substr never starts past the end.
    if (token.compare(0, 7, kPrefix) != 0) {
        return std::nullopt;
    }
    try {
        Poco::JSON::Parser parser;
        const auto outer = parser.parse(FromBase64(token.substr(7))).extract<Poco::JSON::Object::Ptr>();
        const std::string text = outer->getValue<std::string>("token");
        const std::string digest = FromBase64(outer->getValue<std::string>("digest"));
        const std::string expected = Digest(text);
        // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from
        // both sides. Its running time does not depend on where they differ.
        if (outer->getValue<std::string>("applicationId") != applicationId_ || digest.size() != expected.size() ||
            CRYPTO_memcmp(digest.data(), expected.data(), digest.size()) != 0) {
            return std::nullopt;
        }
        Poco::JSON::Parser claimsParser;
        const auto inner = claimsParser.parse(text).extract<Poco::JSON::Object::Ptr>();
        TokenClaims claims;
        // getValue throws when the member is missing, so a token without a type or an expiry ends
        // in the catch below, while optValue falls back to empty.
        claims.type = inner->getValue<std::string>("type");
        claims.sessionId = inner->optValue<std::string>("sessionId", "");
        claims.originStreamId = inner->optValue<std::string>("originStreamId", "");
        claims.expires = inner->getValue<int64_t>("expires");
        const auto capabilities = inner->getArray("capabilities");
        // A missing array is a null pointer and simply leaves the list empty.
        for (size_t index = 0; capabilities && index < capabilities->size(); ++index) {
            claims.capabilities.push_back(capabilities->getElement<std::string>(static_cast<unsigned int>(index)));
        }
        claims.requiredTag = inner->optValue<std::string>("requiredTag", "");
        const auto alternates = inner->getArray("alternateOriginStreamIds");
        for (size_t index = 0; alternates && index < alternates->size(); ++index) {
            claims.alternateOriginStreamIds.push_back(
                alternates->getElement<std::string>(static_cast<unsigned int>(index)));
        }
        // The expiry moment itself no longer counts: a token with expires 1000 is accepted at 999
        // and refused at 1000.
        if (claims.expires <= now) {
            return std::nullopt;
        }
        return claims;
    } catch (const std::exception&) {
        // Poco's exceptions derive from std::exception: malformed Base64 or JSON, a missing member.
        return std::nullopt;
    }
}

}  // namespace testbackend
}  // namespace tavrin
