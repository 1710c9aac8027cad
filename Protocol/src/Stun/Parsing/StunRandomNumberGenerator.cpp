#include "Protocol/Stun/Parsing/StunRandomNumberGenerator.h"

#include "Common/System/Checks.h"

#include <openssl/rand.h>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void StunRandomNumberGenerator::GenerateRandomNumber(uint16_t count, uint8_t* out) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "GenerateRandomNumber");
    if (count == 0) {
        return;
    }
    TAVRIN_CHECK(RAND_bytes(out, count) == 1, "RAND_bytes failed for [" << count << "] byte(s)");
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
