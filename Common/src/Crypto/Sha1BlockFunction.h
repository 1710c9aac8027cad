#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace crypto {

// SHA-1's compression function (FIPS 180-4, section 6.1.2), for callers that keep intermediate states
// themselves (an HMAC's pad states): a state is five words that copy like any value, where the
// library's digest contexts cannot be copied without an allocation. Data-independent timing: no table
// look-ups, no branches on the data.
class Sha1BlockFunction {
public:
    static constexpr size_t kBlockLength = 64;
    static constexpr size_t kStateWords = 5;

    // Runs `blockCount` 64-byte blocks through `state` (words a to e).
    using Compressor = void (*)(uint32_t* state, const uint8_t* blocks, size_t blockCount);

    // Whether this processor has the SHA extensions (SHA, SSSE3, SSE4.1); checked once per process.
    static bool HasExtensions();
    // The processor's SHA extensions where present, the library's block function otherwise.
    static Compressor Fastest();

    // Only when HasExtensions().
    static void CompressWithExtensions(uint32_t* state, const uint8_t* blocks, size_t blockCount);
    // The library's own block function (assembly on common processors), on any processor.
    static void CompressWithLibrary(uint32_t* state, const uint8_t* blocks, size_t blockCount);
};

}  // namespace crypto
}  // namespace tavrin
