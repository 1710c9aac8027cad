#pragma once

#include "Common/Memory/Buffer2.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace crypto {

// The master key and master salt of one direction (RFC 3711 section 3.2.1). Immutable and shared;
// deliberately without a printer, so that no key reaches a log.
class SrtpCryptoKey {
public:
    SrtpCryptoKey(memory::Buffer2&& masterKey, memory::Buffer2&& masterSalt)
        : masterKey_(std::move(masterKey)), masterSalt_(std::move(masterSalt)) {}
    SrtpCryptoKey(const SrtpCryptoKey&) = delete;
    SrtpCryptoKey& operator=(const SrtpCryptoKey&) = delete;

    const memory::Buffer2& GetMasterKey() const { return masterKey_; }
    const memory::Buffer2& GetMasterSalt() const { return masterSalt_; }

private:
    const memory::Buffer2 masterKey_;
    const memory::Buffer2 masterSalt_;
};

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
