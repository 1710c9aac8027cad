#pragma once

#include "DigestToken/DigestTokenDecodeResult.h"

#include <memory>
#include <string>

#include <rapidjson/document.h>
#include <boost/optional.hpp>

namespace tavrin {
namespace crypto {
class IBase64Codec;
}  // namespace crypto
namespace logging {
class Logger;
}  // namespace logging

namespace sdk {
namespace digesttoken {

// Unpacks "DIGEST:" + Base64 of {"applicationId", "digest", "token"}, where "token" is the JSON text of
// the claims. Only reads: the digest is not verified, that is the backend's part. Stateless; any thread.
class DigestTokenDecoder {
public:
    struct DecodeResult {
        DigestTokenDecodeResult result;
        // The claims with "applicationId" appended; present exactly when decoded.
        boost::optional<rapidjson::Document> claims;
    };

    static constexpr const char* kPrefix = "DIGEST:";

    DigestTokenDecoder(const std::shared_ptr<const crypto::IBase64Codec>& base64Codec,
                       const std::shared_ptr<logging::Logger>& logger);

    // Throws TavrinException for a Base64 layer the codec refuses and ParseErrorException for a layer
    // that is not a JSON object or a member that is not a string.
    DecodeResult Decode(const std::string& text) const;

private:
    std::string DecodeBase64(const std::string& text) const;

    const std::shared_ptr<const crypto::IBase64Codec> base64Codec_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace digesttoken
}  // namespace sdk
}  // namespace tavrin
