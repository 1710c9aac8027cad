#pragma once

#include <cstddef>

namespace tavrin {
namespace crypto {

// Keyed hash over raw bytes. One running computation at a time: an instance serves one caller.
// `out` must have room for the full output (20 bytes for HMAC-SHA1); callers truncate afterwards.
class IHmacCalculator {
public:
    virtual ~IHmacCalculator() = default;

    virtual void CalculateHmac(const char* key, size_t keyLength, const unsigned char* data, size_t dataLength,
                               unsigned char* out) = 0;
    // Begins a new computation with this key; whatever the calculator held before is discarded.
    virtual void StartHmac(const char* key, size_t keyLength) = 0;
    virtual void UpdateHmac(const unsigned char* data, size_t length) = 0;
    virtual void FinishHmac(unsigned char* out) = 0;
};

}  // namespace crypto
}  // namespace tavrin
