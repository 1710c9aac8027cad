#pragma once

#include "Common/Random/AlphaNumericRandomStringGenerator.h"

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {

// Local ICE user name fragments: 16 characters, which the incoming dispatch relies on to split USERNAME.
class StunUsernameGenerator {
public:
    static constexpr size_t kUsernameLength = 16;

    explicit StunUsernameGenerator(const std::shared_ptr<const random::AlphaNumericRandomStringGenerator>& generator)
        : generator_(generator) {}

    std::string GenerateUsername() const { return generator_->Generate(kUsernameLength); }

private:
    const std::shared_ptr<const random::AlphaNumericRandomStringGenerator> generator_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
