#pragma once

#include "Common/Threading/ThreadAsserter.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Random bytes for transaction ids (12 bytes) and ICE tie-breakers (8 bytes). Both must be
// unpredictable to anyone on the path (a guessed transaction id lets a forged response through), so
// they come from the cryptographic generator of the TLS library. Owned by one thread (checked).
class StunRandomNumberGenerator {
public:
    // Fills the first count bytes at out; throws TavrinException when the generator fails.
    void GenerateRandomNumber(uint16_t count, uint8_t* out);

private:
    tavrin::threading::ThreadAsserter threadAsserter_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
