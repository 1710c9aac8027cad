#pragma once

#include "Dtls/DtlsDiffieHellmanParameter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {

// The built-in Diffie-Hellman group, parsed once per handler factory.
class DtlsDiffieHellmanParameterManager {
public:
    // The 2048-bit safe prime with generator 2 of RFC 7919 (ffdhe2048), as PKCS #3 parameters.
    static constexpr const char* kParameter =
        "-----BEGIN DH PARAMETERS-----\n"
        "MIIBCAKCAQEA//////////+t+FRYortKmq/cViAnPTzx2LnFg84tNpWp4TZBFGQz\n"
        "+8yTnc4kmz75fS/jY2MMddj2gbICrsRhetPfHtXV/WVhJDP1H18GbtCFY2VVPe0a\n"
        "87VXE15/V8k1mE8McODmi3fipona8+/och3xWKE2rec1MKzKT0g6eXq8CrGCsyT7\n"
        "YdEIqUuyyOP7uWrat2DX9GgdT0Kj3jlN9K5W7edjcrsZCwenyO4KbXCeAvzhzffi\n"
        "7MA0BM0oNC9hkXL+nOmFg/+OTxIy7vKBg8P+OxtMb61zO7X8vC7CIAXFjvGDfRaD\n"
        "ssbzSibBsu/6iGtCOGEoXJf//////////wIBAg==\n"
        "-----END DH PARAMETERS-----\n";

    DtlsDiffieHellmanParameterManager() : parameter_(std::make_shared<DtlsDiffieHellmanParameter>(kParameter)) {}

    std::shared_ptr<DtlsDiffieHellmanParameter> GetDiffieHellmanParameter() const { return parameter_; }

private:
    const std::shared_ptr<DtlsDiffieHellmanParameter> parameter_;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
