#pragma once

#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Log forms of what the session must never write in clear.
class KovraSessionSecrets {
public:
    static constexpr const char* kMask = "***";

    // The description with the value of every "ice-pwd" attribute replaced by the mask.
    static std::string MaskIcePasswords(const std::string& sessionDescription);
    // Whether the stream token is a digest token whose body decodes: "DIGEST:" then Base64.
    static bool IsDecodableStreamToken(const std::string& streamToken);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
