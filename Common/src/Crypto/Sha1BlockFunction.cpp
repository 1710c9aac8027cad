/*
 * Runs SHA-1's compression function over whole 64-byte blocks, on five state words that the caller
 * owns, with no padding or length count. Fastest picks the processor's SHA instructions where a
 * one-time CPUID check finds them, and OpenSSL's SHA1_Transform otherwise. Both routes read the
 * state, update it block by block and write it back, so with a block count of zero it keeps its
 * value.
 */
#include "Crypto/Sha1BlockFunction.h"

#include "Common/System/Checks.h"

// SHA1_Transform is deprecated as a hash interface; here it is only the block function, on states kept
// by the caller.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define TAVRIN_SHA1_EXTENSIONS 1
#endif

namespace tavrin {
namespace crypto {

#if defined(TAVRIN_SHA1_EXTENSIONS)
namespace {

// Leaf 1 reports SSSE3 and SSE4.1, leaf 7 the SHA instructions; a processor without one of these
// leaves counts as lacking them. CompressOnExtensions uses instructions from the three sets, so
// one missing set rules it out.
bool DetectExtensions() {
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) {
        return false;
    }
    // Taken out before the second query overwrites c.
    const bool ssse3 = (c & bit_SSSE3) != 0;
    const bool sse41 = (c & bit_SSE4_1) != 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) {
        return false;
    }
    return ssse3 && sse41 && (b & bit_SHA) != 0;
}

// Four rounds (group g of 20) with the message words in `current`, while the schedule is extended:
// sha1msg1, the XOR and sha1msg2 produce the words of the groups that follow.
#define TAVRIN_SHA1_GROUP(g, current, next1, next2, next3, e, eOther) \
    e = _mm_sha1nexte_epu32(e, current);                              \
    eOther = abcd;                                                    \
    if ((g) >= 3 && (g) <= 18) {                                      \
        next1 = _mm_sha1msg2_epu32(next1, current);                   \
    }                                                                 \
    abcd = _mm_sha1rnds4_epu32(abcd, e, (g) / 5);                     \
    if ((g) >= 1 && (g) <= 16) {                                      \
        next3 = _mm_sha1msg1_epu32(next3, current);                   \
    }                                                                 \
    if ((g) >= 2 && (g) <= 17) {                                      \
        next2 = _mm_xor_si128(next2, current);                        \
    }

// The target attribute lets the compiler use these instructions here without building the whole
// file for them. HasExtensions must be true before a call, or the processor may meet an
// instruction it does not know.
__attribute__((target("sha,ssse3,sse4.1"))) void CompressOnExtensions(uint32_t* state, const uint8_t* blocks,
                                                                      size_t blockCount) {
    // Big-endian words in, with word 0 in the highest lane.
    const __m128i byteOrder = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    // 0x1b reverses the four lanes, which puts state[0] in the highest one, where the SHA
    // instructions expect it.
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1b);
    // The fifth word sits in the highest lane above zeros, so the addition in group 0 changes
    // message word 0 and leaves words 1 to 3 as they are.
    __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    __m128i e1 = _mm_setzero_si128();
    for (; blockCount > 0; --blockCount, blocks += Sha1BlockFunction::kBlockLength) {
        // SHA-1 adds the state from before the block to the result of its 80 rounds, so both parts
        // are kept.
        const __m128i abcdBefore = abcd;
        const __m128i eBefore = e0;
        __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks)), byteOrder);
        __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16)), byteOrder);
        __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 32)), byteOrder);
        __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 48)), byteOrder);
        // Group 0 adds e to the first words directly.
        e0 = _mm_add_epi32(e0, m0);
        // Kept from before the rounds, because the next group derives its e from this state's
        // highest lane.
        e1 = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
        // Groups 1 to 19 cover rounds 4 to 79. The four message registers rotate by one place per
        // group, and e0 and e1 swap roles. The words for group 4, for example, are built in m0 by
        // sha1msg1 in group 1, the XOR in group 2 and sha1msg2 in group 3. g / 5 picks the round
        // function and constant, so group 5 is the first to use 1.
        TAVRIN_SHA1_GROUP(1, m1, m2, m3, m0, e1, e0)
        TAVRIN_SHA1_GROUP(2, m2, m3, m0, m1, e0, e1)
        TAVRIN_SHA1_GROUP(3, m3, m0, m1, m2, e1, e0)
        TAVRIN_SHA1_GROUP(4, m0, m1, m2, m3, e0, e1)
        TAVRIN_SHA1_GROUP(5, m1, m2, m3, m0, e1, e0)
        TAVRIN_SHA1_GROUP(6, m2, m3, m0, m1, e0, e1)
        TAVRIN_SHA1_GROUP(7, m3, m0, m1, m2, e1, e0)
        TAVRIN_SHA1_GROUP(8, m0, m1, m2, m3, e0, e1)
        TAVRIN_SHA1_GROUP(9, m1, m2, m3, m0, e1, e0)
        TAVRIN_SHA1_GROUP(10, m2, m3, m0, m1, e0, e1)
        TAVRIN_SHA1_GROUP(11, m3, m0, m1, m2, e1, e0)
        TAVRIN_SHA1_GROUP(12, m0, m1, m2, m3, e0, e1)
        TAVRIN_SHA1_GROUP(13, m1, m2, m3, m0, e1, e0)
        TAVRIN_SHA1_GROUP(14, m2, m3, m0, m1, e0, e1)
        TAVRIN_SHA1_GROUP(15, m3, m0, m1, m2, e1, e0)
        TAVRIN_SHA1_GROUP(16, m0, m1, m2, m3, e0, e1)
        TAVRIN_SHA1_GROUP(17, m1, m2, m3, m0, e1, e0)
        TAVRIN_SHA1_GROUP(18, m2, m3, m0, m1, e0, e1)
        TAVRIN_SHA1_GROUP(19, m3, m0, m1, m2, e1, e0)
        e0 = _mm_sha1nexte_epu32(e0, eBefore);
        abcd = _mm_add_epi32(abcd, abcdBefore);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1b));
    // Lane 3 is the highest, where sha1nexte leaves the new fifth word.
    state[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

#undef TAVRIN_SHA1_GROUP

}  // namespace

bool Sha1BlockFunction::HasExtensions() {
    // The CPUID query runs once, on the first call, and its result is kept for the process.
    static const bool available = DetectExtensions();
    return available;
}

void Sha1BlockFunction::CompressWithExtensions(uint32_t* state, const uint8_t* blocks, size_t blockCount) {
    CompressOnExtensions(state, blocks, blockCount);
}

#else

bool Sha1BlockFunction::HasExtensions() {
    return false;
}

// Fastest does not lead here on such builds, since HasExtensions is false; a direct call fails.
void Sha1BlockFunction::CompressWithExtensions(uint32_t*, const uint8_t*, size_t) {
    TAVRIN_FAIL("SHA-1 extensions are not available on this processor");
}

#endif

Sha1BlockFunction::Compressor Sha1BlockFunction::Fastest() {
    return HasExtensions() ? &CompressWithExtensions : &CompressWithLibrary;
}

void Sha1BlockFunction::CompressWithLibrary(uint32_t* state, const uint8_t* blocks, size_t blockCount) {
    // The block function reads and writes only the context's five state words.
    SHA_CTX context;
    context.h0 = state[0];
    context.h1 = state[1];
    context.h2 = state[2];
    context.h3 = state[3];
    context.h4 = state[4];
    for (; blockCount > 0; --blockCount, blocks += kBlockLength) {
        SHA1_Transform(&context, blocks);
    }
    state[0] = context.h0;
    state[1] = context.h1;
    state[2] = context.h2;
    state[3] = context.h3;
    state[4] = context.h4;
    // In HMAC use these words derive from the key, so the stack copy is wiped.
    OPENSSL_cleanse(&context, sizeof(context));
}

}  // namespace crypto
}  // namespace tavrin
