/*
 * Checks an HMAC-SHA1 calculator against published digests and against OpenSSL's own HMAC, with
 * the parameterised tests repeated for each implementation. A computation runs either in one
 * CalculateHmac call or as StartHmac, any number of UpdateHmac calls and FinishHmac, in that
 * order. Calculators are reused across keys and messages, so state wrongly kept from an earlier
 * computation shows up as a wrong digest. Allocation hooks installed before main let the last test
 * compare how the implementations use the library's heap.
 */
#include "Common/Crypto/HmacSha1Calculator.h"

#include "CommonTest/HexBytes.h"

#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace tavrin {
namespace crypto {
namespace {

using test::FromHex;
using test::FromText;
using test::ToHex;

// The library's allocations, counted from before its first one.
std::atomic<uint64_t> libraryAllocations{0};
// The three hooks must share one heap, here the C one, because memory taken through one is resized
// or released through another. The unnamed arguments are the caller's file and line.
void* CountingMalloc(size_t size, const char*, int) {
    // Relaxed order is enough: the counter is only a number, and no other data is published
    // through it.
    libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void* CountingRealloc(void* pointer, size_t size, const char*, int) {
    // Counted too, since a resize may take new memory, and one of a null pointer is a plain
    // allocation.
    libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::realloc(pointer, size);
}
void CountingFree(void* pointer, const char*, int) {
    // Releases are not counted; the test asks only whether memory is taken.
    std::free(pointer);
}
// Runs during static initialisation because OpenSSL refuses new memory functions once it has
// allocated. The outcome is kept so that the allocation test can assert it.
const bool libraryAllocationsCounted = CRYPTO_set_mem_functions(CountingMalloc, CountingRealloc, CountingFree) == 1;

// The name only labels failures; expected is the digest in lowercase hex, 40 characters for 20
// bytes.
struct HmacCase {
    const char* name;
    std::vector<uint8_t> key;
    std::vector<uint8_t> data;
    std::string expected;
};

// RFC 2202, section 3, test cases 1 to 7.
std::vector<HmacCase> Rfc2202Cases() {
    // Tests below pick cases by index, counted from 0, so the order matters and a new case belongs
    // at the end. Index 1 is the "Jefe" key, 5 and 6 share an 80-byte key, and 7 is the empty
    // case.
    return {
        {"case1", std::vector<uint8_t>(20, 0x0b), FromText("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"case2", FromText("Jefe"), FromText("what do ya want for nothing?"),
         "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {"case3", std::vector<uint8_t>(20, 0xaa), std::vector<uint8_t>(50, 0xdd),
         "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {"case4", FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::vector<uint8_t>(50, 0xcd),
         "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {"case5", std::vector<uint8_t>(20, 0x0c), FromText("Test With Truncation"),
         "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {"case6", std::vector<uint8_t>(80, 0xaa), FromText("Test Using Larger Than Block-Size Key - Hash Key First"),
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {"case7", std::vector<uint8_t>(80, 0xaa),
         FromText("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
        // Not in RFC 2202: the empty key over the empty message.
        {"empty", {}, {}, "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d"},
    };
}

// Leaves c.expected unread, so a case without a known digest can be passed. For the empty case,
// data() of an empty vector may be null, so the calculator must accept null with length zero.
std::string OneShot(HmacSha1Calculator& calculator, const HmacCase& c) {
    std::array<unsigned char, HmacSha1Calculator::kOutputLength> out{};
    calculator.CalculateHmac(reinterpret_cast<const char*>(c.key.data()), c.key.size(), c.data.data(), c.data.size(),
                             out.data());
    return ToHex(out);
}

// Every case runs on each implementation: kept states through the processor's SHA extensions (the
// library's block function where this processor has none), through the library's block function, and
// the library's digest contexts.
class HmacSha1CalculatorTest : public testing::TestWithParam<HmacSha1Calculator::Implementation> {
protected:
    // GoogleTest builds a new fixture for each test, so kept key state carries over within a test
    // but not between tests.
    HmacSha1Calculator calculator{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Implementations, HmacSha1CalculatorTest,
                         testing::Values(HmacSha1Calculator::Implementation::kFastest,
                                         HmacSha1Calculator::Implementation::kLibraryBlockFunction,
                                         HmacSha1Calculator::Implementation::kLibraryContexts),
                         [](const testing::TestParamInfo<HmacSha1Calculator::Implementation>& info) {
                             switch (info.param) {
                                 case HmacSha1Calculator::Implementation::kFastest:
                                     return "Fastest";
                                 case HmacSha1Calculator::Implementation::kLibraryBlockFunction:
                                     return "LibraryBlockFunction";
                                 // Breaks out to the return after the switch, so a value is
                                 // returned on every path, whatever the parameter.
                                 case HmacSha1Calculator::Implementation::kLibraryContexts:
                                     break;
                             }
                             return "LibraryContexts";
                         });

TEST_P(HmacSha1CalculatorTest, OneShotGivesRfc2202Results) {
    for (const auto& c : Rfc2202Cases()) {
        EXPECT_EQ(OneShot(calculator, c), c.expected) << c.name;
    }
}

// One calculator serves packet after packet: keys alternate, repeat and differ only in content or length.
TEST_P(HmacSha1CalculatorTest, EveryKeyChangeTakesEffectAndRepeatedKeysStayCorrect) {
    const auto cases = Rfc2202Cases();
    // Indices 0 and 4 have 20-byte keys that differ only in content, 0x0b against 0x0c. Going from
    // 5 to 6 keeps the key and changes the data, and 7 switches to an empty key and back.
    const size_t order[] = {0, 0, 4, 0, 4, 4, 2, 1, 1, 7, 7, 0, 5, 6, 5, 3, 7, 2};
    for (size_t index : order) {
        EXPECT_EQ(OneShot(calculator, cases[index]), cases[index].expected) << cases[index].name;
    }

    // Keys that share a prefix but not a length.
    const HmacCase longer{"jefe-longer", FromText("Jefe!"), FromText("what do ya want for nothing?"), ""};
    // This key has no published digest here, so the reference comes from a calculator that has
    // seen no other key.
    std::array<unsigned char, 20> reference{};
    HmacSha1Calculator fresh(GetParam());
    fresh.CalculateHmac("Jefe!", 5, longer.data.data(), longer.data.size(), reference.data());
    // Makes "Jefe" the previous key when "Jefe!" arrives. A comparison of only the first four
    // bytes would take them for the same key and reuse the old state.
    EXPECT_EQ(OneShot(calculator, cases[1]), cases[1].expected);
    EXPECT_EQ(OneShot(calculator, longer), ToHex(reference));
    // If the two digests were equal, the comparisons around this line could not tell a stale key
    // from a fresh one.
    EXPECT_NE(ToHex(reference), cases[1].expected);
    EXPECT_EQ(OneShot(calculator, cases[1]), cases[1].expected);
}

TEST_P(HmacSha1CalculatorTest, IncrementalUpdatesMatchOneShotAtEverySplit) {
    for (const auto& c : Rfc2202Cases()) {
        // Both ends are included, so the first and last updates can be empty, and the middle one
        // is empty when second equals first. Case 7, with 73 bytes, is the one where a cut can
        // fall on either side of a full 64-byte block.
        for (size_t first = 0; first <= c.data.size(); ++first) {
            for (size_t second = first; second <= c.data.size(); second += 7) {
                calculator.StartHmac(reinterpret_cast<const char*>(c.key.data()), c.key.size());
                calculator.UpdateHmac(c.data.data(), first);
                calculator.UpdateHmac(c.data.data() + first, second - first);
                calculator.UpdateHmac(c.data.data() + second, c.data.size() - second);
                std::array<unsigned char, 20> out{};
                calculator.FinishHmac(out.data());
                ASSERT_EQ(ToHex(out), c.expected) << c.name << " split at " << first << "/" << second;
            }
        }
    }
}

// A restarted computation forgets the bytes of an unfinished one.
TEST_P(HmacSha1CalculatorTest, StartDiscardsAnUnfinishedComputation) {
    const auto c = Rfc2202Cases()[1];
    calculator.StartHmac(reinterpret_cast<const char*>(c.key.data()), c.key.size());
    calculator.UpdateHmac(c.data.data(), 5);
    // The key is the same, so a key change cannot be what clears the state. If the five bytes
    // stayed, the digest would cover "what what do ya want for nothing?".
    calculator.StartHmac(reinterpret_cast<const char*>(c.key.data()), c.key.size());
    calculator.UpdateHmac(c.data.data(), c.data.size());
    std::array<unsigned char, 20> out{};
    calculator.FinishHmac(out.data());
    EXPECT_EQ(ToHex(out), c.expected);
}

// Keys on both sides of the 64-byte block (longer ones are hashed first) over data shorter and longer
// than a block (around the lengths where the padding takes another block, and a packet of several
// blocks), against the library's one-shot HMAC, through one calculator whose key changes every time.
TEST_P(HmacSha1CalculatorTest, EveryKeyLengthMatchesTheLibrarysOneShot) {
    for (size_t keyLength = 1; keyLength <= 129; ++keyLength) {
        std::vector<uint8_t> key(keyLength);
        for (size_t index = 0; index < keyLength; ++index) {
            // The length enters each byte, so a key is not just its predecessor with one more
            // byte: length 1 starts with 31, length 2 with 62.
            key[index] = static_cast<uint8_t>(keyLength * 31 + index * 7);
        }
        // SHA-1 padding needs at least nine bytes, one marker and eight of length. 55 and 119
        // bytes therefore just fill one and two blocks, while 56 and 120 spill into another. The
        // 64-byte key block hashed ahead of the data does not move these limits.
        for (const size_t dataLength : {0, 20, 55, 56, 63, 64, 65, 119, 120, 150, 1412}) {
            std::vector<uint8_t> data(dataLength);
            for (size_t index = 0; index < dataLength; ++index) {
                data[index] = static_cast<uint8_t>(index * 13 + keyLength);
            }
            std::array<unsigned char, 20> expected{};
            unsigned int expectedLength = 0;
            ASSERT_NE(HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), data.data(), data.size(),
                           expected.data(), &expectedLength),
                      nullptr);
            ASSERT_EQ(expectedLength, 20u);
            std::array<unsigned char, 20> out{};
            calculator.CalculateHmac(reinterpret_cast<const char*>(key.data()), key.size(), data.data(), data.size(),
                                     out.data());
            // ASSERT stops at the first mismatch; the loops make 129 times 11 comparisons, and one
            // broken state could fail many of them.
            ASSERT_EQ(ToHex(out), ToHex(expected)) << "key " << keyLength << " data " << dataLength;
        }
    }
}

// Packet after packet under one key, on any processor: the kept states take no allocation of the
// library's, where its digest contexts take one per copy (which shows the count works).
TEST(HmacSha1CalculatorAllocationTest, KeptStatesComputePacketAfterPacketWithoutTheLibraryAllocating) {
    // Without the hooks the count would stay at zero, and the entries that expect no allocation
    // would pass without proving anything.
    ASSERT_TRUE(libraryAllocationsCounted) << "the library allocated before its allocations could be counted";
    // The 80-byte key is longer than a block, so the loop also covers restarting under a key that
    // has to be hashed before use.
    const auto c = Rfc2202Cases()[6];
    const std::vector<uint8_t> packet(1200, 0x5a);
    const struct {
        HmacSha1Calculator::Implementation implementation;
        bool allocates;
    } cases[] = {
        {HmacSha1Calculator::Implementation::kFastest, false},
        {HmacSha1Calculator::Implementation::kLibraryBlockFunction, false},
        {HmacSha1Calculator::Implementation::kLibraryContexts, true},
    };
    for (const auto& entry : cases) {
        HmacSha1Calculator calculator(entry.implementation);
        std::array<unsigned char, HmacSha1Calculator::kOutputLength> out{};
        // One packet before counting starts, so that memory taken once for setup or for a new key
        // is not charged to the packets that follow.
        calculator.CalculateHmac(reinterpret_cast<const char*>(c.key.data()), c.key.size(), packet.data(),
                                 packet.size(), out.data());
        const uint64_t before = libraryAllocations.load();
        for (int index = 0; index < 100; ++index) {
            calculator.StartHmac(reinterpret_cast<const char*>(c.key.data()), c.key.size());
            // 1199 bytes are 18 blocks and 47 bytes, so the single byte that follows joins a
            // partly filled block.
            calculator.UpdateHmac(packet.data(), packet.size() - 1);
            calculator.UpdateHmac(packet.data() + packet.size() - 1, 1);
            calculator.FinishHmac(out.data());
        }
        // Only whether the count moved is compared, as the exact number is the library's own
        // affair.
        EXPECT_EQ(libraryAllocations.load() - before > 0, entry.allocates) << static_cast<int>(entry.implementation);
    }
}

}  // namespace
}  // namespace crypto
}  // namespace tavrin
