#pragma once

#include "Common/Random/AlphaNumericRandomStringGenerator.h"

#include <cstddef>
#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The random source of the keys of crypto attributes: alphanumeric strings from a string generator
// of its own, which draws from a cryptographically secure source. Immutable; any thread.
class CryptoGenerator final {
public:
    explicit CryptoGenerator(std::shared_ptr<const random::AlphaNumericRandomStringGenerator> generator)
        : generator_(std::move(generator)) {}

    // Throws TavrinException when the secure source fails.
    std::string Generate(size_t length) const { return generator_->Generate(length); }

    const std::shared_ptr<const random::AlphaNumericRandomStringGenerator>& GetAlphaNumericRandomStringGenerator()
        const {
        return generator_;
    }

private:
    const std::shared_ptr<const random::AlphaNumericRandomStringGenerator> generator_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
