/*
 * Checks an AES-128 counter-mode cipher against published vectors, OpenSSL's own counter mode and
 * fresh instances of itself. Inputs reach it as buffers of one or more fragments, while Encrypt
 * writes into a contiguous output supplied by the caller and Decrypt returns a buffer of its own.
 * The fixture keeps one cipher for a whole test, so key schedules and plaintext blocks left by
 * earlier calls are part of what is tested. The last tests cover block reuse, short inputs and the
 * arguments the cipher must refuse.
 */
#include "Common/Crypto/Aes128CtrCipher.h"

#include "Common/System/TavrinException.h"

#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <functional>
#include <string>

namespace tavrin {
namespace crypto {
namespace {

using memory::Buffer2;
using memory::Buffer2View;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::Split;
using test::FromHex;
using test::MakeFragmented;
using test::ToHex;
using Bytes = std::vector<uint8_t>;

// NIST SP 800-38A, F.5.1 and F.5.2 (CTR-AES128).
const Bytes kSpKey = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
// The last byte is ff, so the counter already carries into the next byte between the first and
// second block.
const Bytes kSpCounter = FromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
// Four blocks, 64 bytes. The spaces inside the literals only separate blocks, and FromHex has to
// skip them.
const Bytes kSpPlaintext = FromHex(
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");
const Bytes kSpCiphertext = FromHex(
    "874d6191b620e3261bef6864990db6ce 9806f66b7970fdff8617187bb9fffdff"
    "5ae4df3edbd5d35e5b4f09020db03eab 1e031dda2fbe03d1792170a0f3009cee");

// Returns the message of a TavrinException, or an empty string when nothing is thrown, so a
// missing refusal fails the callers' search for the expected text. Exceptions of other types pass
// through to the test framework.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const system::TavrinException& exception) {
        return exception.what();
    }
    return std::string();
}

class Aes128CtrCipherTest : public ::testing::Test {
protected:
    // Encrypts `input` (as laid out in its buffer) into a one-fragment output of the workspace length.
    Bytes Encrypt(const Buffer2& key, const Buffer2& counter, const Buffer2& input, size_t* written = nullptr) {
        const int length = static_cast<int>(input.GetTotalSize());
        // Short inputs get a whole block of room: for 5 bytes this is 16.
        const size_t room = cipher_.GetWorkspaceLength(length);
        Buffer2 output = factory_->CreateBuffer2(room, factory_->CalculateBufferCapacity(room));
        const size_t count = cipher_.Encrypt(Buffer2View<const uint8_t*>(key), Buffer2View<const uint8_t*>(counter),
                                             length, Buffer2View<const uint8_t*>(input), Buffer2View<uint8_t*>(output));
        if (written != nullptr) {
            *written = count;
        }
        Bytes bytes = BytesOf(output);
        // Cuts off the unused workspace, so 5 bytes in 16 of room come back as 5. A count above
        // the input length would leave surplus bytes in the result and fail the comparison, and a
        // count below it does not hide the missing ones.
        bytes.resize(std::max(count, static_cast<size_t>(length)));
        return bytes;
    }

    Bytes Decrypt(const Buffer2& key, const Buffer2& counter, const Buffer2& input) {
        const Buffer2 plaintext =
            cipher_.Decrypt(Buffer2View<const uint8_t*>(key), Buffer2View<const uint8_t*>(counter),
                            static_cast<int>(input.GetTotalSize()), Buffer2View<const uint8_t*>(input));
        // Counter mode needs no padding, so the plaintext is exactly as long as the ciphertext.
        EXPECT_EQ(plaintext.GetTotalSize(), input.GetTotalSize());
        return BytesOf(plaintext);
    }

    // Convenience overload that lays out each argument as a single fragment.
    Bytes Encrypt(const Bytes& key, const Bytes& counter, const Bytes& input) {
        return Encrypt(MakeFragmented({key}), MakeFragmented({counter}), MakeFragmented({input}));
    }

    // Must stay declared before the cipher, which is built from it; members are initialized in
    // declaration order.
    std::shared_ptr<const memory::BufferFactory> factory_ = std::make_shared<const memory::BufferFactory>();
    Aes128CtrCipher cipher_{factory_};
};

TEST_F(Aes128CtrCipherTest, WorkspaceHoldsAtLeastOneBlock) {
    const struct {
        int length;
        size_t workspace;
    } cases[] = {{0, 16}, {1, 16}, {14, 16}, {16, 16}, {17, 17}, {1400, 1400}};
    for (const auto& c : cases) {
        EXPECT_EQ(cipher_.GetWorkspaceLength(c.length), c.workspace) << c.length;
    }
}

// Every way of cutting the 64-byte vector into one to four fragments, empty ones included.
TEST_F(Aes128CtrCipherTest, Sp80038aVectorsOverOneToFourFragmentsAtEverySplit) {
    const Buffer2 key = MakeFragmented({kSpKey});
    const Buffer2 counter = MakeFragmented({kSpCounter});
    const size_t size = kSpPlaintext.size();
    // Starts with the empty list of cuts, which stands for one uncut fragment. The loops add
    // nondecreasing positions, so equal ones, or 0 and 64, produce empty fragments; {0, 0, 64}
    // gives empty, empty, all 64 bytes, empty. That makes 1 + 65 + 2145 + 47905 = 50116 layouts.
    std::vector<std::vector<size_t>> cuts = {{}};
    for (size_t first = 0; first <= size; ++first) {
        cuts.push_back({first});
        for (size_t second = first; second <= size; ++second) {
            cuts.push_back({first, second});
            for (size_t third = second; third <= size; ++third) {
                cuts.push_back({first, second, third});
            }
        }
    }
    for (const auto& at : cuts) {
        const Buffer2 plaintext = MakeFragmented(Split(kSpPlaintext, at));
        const Buffer2 ciphertext = MakeFragmented(Split(kSpCiphertext, at));
        // Guards the test itself: if the helper dropped empty fragments, those layouts would go
        // untested.
        ASSERT_EQ(plaintext.GetNumberOfFragments(), at.size() + 1);
        size_t written = 0;
        ASSERT_EQ(ToHex(Encrypt(key, counter, plaintext, &written)), ToHex(kSpCiphertext))
            << ::testing::PrintToString(at);
        ASSERT_EQ(written, size);
        ASSERT_EQ(ToHex(Decrypt(key, counter, ciphertext)), ToHex(kSpPlaintext)) << ::testing::PrintToString(at);
    }
    // Empty input is valid and yields no output.
    EXPECT_EQ(ToHex(Encrypt(kSpKey, kSpCounter, Bytes())), "");
}

// RFC 3711, appendix B.2: the AES-CM key stream of the session key and salt, around the wrap of the
// low 16 bits of the counter.
TEST_F(Aes128CtrCipherTest, Rfc3711KeyStreamAcrossTheBlockCounterWrap) {
    const Bytes key = FromHex("2B7E151628AED2A6ABF7158809CF4F3C");
    const Bytes counter = FromHex("F0F1F2F3F4F5F6F7F8F9FAFBFCFD0000");
    const size_t blocks = 0xFF02;
    // Encrypting zeros yields the bare key stream, because the cipher XORs it into the input. The
    // 0xFF02 blocks are 1044512 bytes in a single call, so the counter must advance correctly far
    // into a long input; from block 0xFEFF to 0xFF00 its low byte carries into the next.
    const Bytes stream = Encrypt(key, counter, Bytes(blocks * 16, 0));
    const auto block = [&stream](size_t index) {
        return ToHex(Bytes(stream.begin() + index * 16, stream.begin() + (index + 1) * 16));
    };
    EXPECT_EQ(block(0x0000), "e03ead0935c95e80e166b16dd92b4eb4");
    EXPECT_EQ(block(0x0001), "d23513162b02d0f72a43a2fe4a5f97ab");
    EXPECT_EQ(block(0x0002), "41e95b3bb0a2e8dd477901e4fca894c0");
    EXPECT_EQ(block(0xFEFF), "ec8cdf7398607cb0f2d21675ea9ea1e4");
    EXPECT_EQ(block(0xFF00), "362b7c3c6773516318a077d7fc5073ae");
    EXPECT_EQ(block(0xFF01), "6a2cc3787889374fbeb4c81b17ba6c44");
}

// RFC 3711, appendix B.3, as the SRTP key derivation drives the cipher: a workspace of at least one
// block of zeros, of which the first n bytes are kept.
TEST_F(Aes128CtrCipherTest, Rfc3711KeyDerivation) {
    const Bytes masterKey = FromHex("E1D1A04BBDFB00F95C07463AF37BB78B");
    const struct {
        const char* counter;
        size_t length;
        const char* derived;
    } cases[] = {
        {"0EC675AD498AFEEBB6960B3AABE60000", 16, "c61e7a93744f39ee10734afe3ff7a087"},
        {"0EC675AD498AFEE9B6960B3AABE60000", 14, "30cbbc08863d8c85d49db34a9ae1"},
        {"0EC675AD498AFEEAB6960B3AABE60000", 20, "cebe321f6ff7716b6fd4ab49af256a156d38baa4"},
    };
    for (const auto& c : cases) {
        // The length 14 runs in a workspace of 16 and is cut afterwards. The length 20 keeps its
        // size and takes 4 bytes from a second block, so the counter has to step once.
        const size_t workspace = cipher_.GetWorkspaceLength(static_cast<int>(c.length));
        Bytes stream = Encrypt(masterKey, FromHex(c.counter), Bytes(workspace, 0));
        ASSERT_EQ(stream.size(), workspace);
        stream.resize(c.length);
        EXPECT_EQ(ToHex(stream), c.derived);
    }
}

TEST_F(Aes128CtrCipherTest, KeyAndCounterBlockMayThemselvesSpanFragments) {
    const std::string expected = ToHex(kSpCiphertext);
    // The cuts run in opposite directions, so key and counter block are split at different places:
    // a cut of 5 gives a key of 5 + 11 and a counter block of 11 + 5 bytes. At 0 and 16 one
    // fragment of each is empty.
    for (size_t cut = 0; cut <= 16; ++cut) {
        EXPECT_EQ(ToHex(Encrypt(MakeFragmented(Split(kSpKey, {cut})), MakeFragmented(Split(kSpCounter, {16 - cut})),
                                MakeFragmented({kSpPlaintext}))),
                  expected)
            << cut;
    }
}

// A cipher serves packet after packet: keys change, repeat, and the key stream restarts at every call
// even after an odd length left a partial block. A re-key may keep the first half of the key (or the
// second), which the cache of the key schedule must still see as another key.
TEST_F(Aes128CtrCipherTest, EveryCallStartsFromItsOwnKeyAndCounterBlock) {
    const Bytes otherKey = FromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes sameFirstHalf = FromHex("2b7e151628aed2a6000102030405060f");
    const Bytes sameSecondHalf = FromHex("0001020304050607abf7158809cf4f3c");
    Aes128CtrCipher reference(factory_);
    // Computes the expected text with a new cipher for each call, so nothing cached can influence
    // it. The output here is exactly as long as the input, 5 bytes for a short one: Encrypt needs
    // room for the input, not for the whole workspace.
    const auto expected = [&](const Bytes& key, const Bytes& input) {
        Buffer2 output = factory_->CreateBuffer2(input.size(), input.size());
        const Buffer2 keyBuffer = MakeFragmented({key});
        const Buffer2 counterBuffer = MakeFragmented({kSpCounter});
        const Buffer2 inputBuffer = MakeFragmented({input});
        Aes128CtrCipher fresh(factory_);
        fresh.Encrypt(Buffer2View<const uint8_t*>(keyBuffer), Buffer2View<const uint8_t*>(counterBuffer),
                      static_cast<int>(input.size()), Buffer2View<const uint8_t*>(inputBuffer),
                      Buffer2View<uint8_t*>(output));
        return ToHex(BytesOf(output));
    };
    const Bytes five(kSpPlaintext.begin(), kSpPlaintext.begin() + 5);
    // The order matters: the same key twice, a switch and back, long inputs after short ones, and
    // each half-matching key placed directly between uses of the key it resembles, so that a
    // comparison of only 8 key bytes would reuse the wrong schedule.
    const struct {
        const Bytes* key;
        Bytes input;
    } calls[] = {{&kSpKey, five},           {&kSpKey, five},         {&otherKey, five}, {&kSpKey, kSpPlaintext},
                 {&otherKey, kSpPlaintext}, {&otherKey, five},       {&kSpKey, five},   {&sameFirstHalf, five},
                 {&kSpKey, kSpPlaintext},   {&sameSecondHalf, five}, {&kSpKey, five}};
    for (const auto& call : calls) {
        EXPECT_EQ(ToHex(Encrypt(*call.key, kSpCounter, call.input)), expected(*call.key, call.input));
        // Repeats the call just made. Five bytes leave 11 of the key stream block unused, and
        // continuing from there instead of restarting would give a different text, which the
        // decryption below would not turn back into the input.
        const Bytes encrypted = Encrypt(*call.key, kSpCounter, call.input);
        EXPECT_EQ(Decrypt(MakeFragmented({*call.key}), MakeFragmented({kSpCounter}), MakeFragmented({encrypted})),
                  call.input);
    }
    // Ties the result to the published vector, since the comparisons above only set the cipher
    // against itself.
    EXPECT_EQ(ToHex(Encrypt(kSpKey, kSpCounter, five)), ToHex(Bytes(kSpCiphertext.begin(), kSpCiphertext.begin() + 5)));
}

// Against the library's own counter mode in one call: lengths on both sides of the short-input path,
// a counter block whose low half carries into the high one, and short and long inputs in turn under
// one key and under two, so that each of the cipher's keyed contexts must follow the key.
TEST_F(Aes128CtrCipherTest, MatchesTheLibrarysCounterModeAtEveryLengthAndAcrossTheHalvesCarry) {
    const Bytes otherKey = FromHex("000102030405060708090a0b0c0d0e0f");
    // The low eight bytes end in fe, so blocks 0 and 1 use up the low half and block 2 carries
    // into the high half, turning f7 into f8. Inputs of 33 bytes or more reach that carry.
    const Bytes carryCounter = FromHex("f0f1f2f3f4f5f6f7fffffffffffffffe");
    const auto library = [](const Bytes& key, const Bytes& counter, const Bytes& input) {
        Bytes output(input.size());
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int written = 0;
        EXPECT_EQ(EVP_EncryptInit_ex2(context, EVP_aes_128_ctr(), key.data(), counter.data(), nullptr), 1);
        EXPECT_EQ(EVP_EncryptUpdate(context, output.data(), &written, input.data(), static_cast<int>(input.size())), 1);
        EVP_CIPHER_CTX_free(context);
        return output;
    };
    const size_t limit = Aes128CtrCipher::kShortInputLength;
    // The lengths around the limit are derived from the cipher's constant, so they follow it when
    // it changes.
    const size_t lengths[] = {1, 15, 16, 17, 31, 32, 33, 160, 1400, limit - 1, limit, limit + 1, 2000};
    size_t call = 0;
    for (const Bytes* counter : {&kSpCounter, &carryCounter}) {
        for (const size_t length : lengths) {
            // The first key returns after the second, and it also ends one length and begins the
            // next, so the length changes under an unchanged key as well.
            for (const Bytes* key : {&kSpKey, &otherKey, &kSpKey}) {
                Bytes input(length);
                for (size_t index = 0; index < length; ++index) {
                    // Mixing in the call number gives successive calls different inputs, so output
                    // left over from the previous call cannot match.
                    input[index] = static_cast<uint8_t>(index * 31 + call);
                }
                ++call;
                const Bytes expected = library(*key, *counter, input);
                ASSERT_EQ(ToHex(Encrypt(*key, *counter, input)), ToHex(expected)) << length << " " << ToHex(*counter);
                // Fragments cut inside a block: the key stream runs on across them.
                const std::vector<size_t> cuts = {length / 3, length / 3 + 1, length - length / 4};
                // For length 33 the cuts are 11, 12 and 25, giving fragments of 11, 1, 13 and 8
                // bytes with none of the cuts on a block boundary. Length 1 gives cuts 0, 1 and 1,
                // hence three empty fragments.
                ASSERT_EQ(ToHex(Decrypt(MakeFragmented({*key}), MakeFragmented({*counter}),
                                        MakeFragmented(Split(expected, cuts)))),
                          ToHex(input))
                    << length << " " << ToHex(*counter);
            }
        }
    }
}

// Decrypt reuses its block only once the caller let go of it: a plaintext still held is never overwritten,
// and a recycled block shows nothing of the longer plaintext it held before.
TEST_F(Aes128CtrCipherTest, PlaintextBlockIsReusedOnlyAfterItsHolderLetsGo) {
    const Buffer2 key = MakeFragmented({kSpKey});
    const Buffer2 counter = MakeFragmented({kSpCounter});
    const Buffer2 whole = MakeFragmented({kSpCiphertext});
    const Bytes fiveCipher(kSpCiphertext.begin(), kSpCiphertext.begin() + 5);
    const Buffer2 five = MakeFragmented({fiveCipher});
    const auto decrypt = [&](const Buffer2& input) {
        return cipher_.Decrypt(Buffer2View<const uint8_t*>(key), Buffer2View<const uint8_t*>(counter),
                               static_cast<int>(input.GetTotalSize()), Buffer2View<const uint8_t*>(input));
    };

    Buffer2 held = decrypt(whole);
    const uint8_t* heldBlock = held.GetFragment(0).GetBytes();
    const Buffer2 second = decrypt(five);
    // The first plaintext is still held, so the second call has to use another block.
    EXPECT_NE(second.GetFragment(0).GetBytes(), heldBlock);
    EXPECT_EQ(BytesOf(held), kSpPlaintext);
    EXPECT_EQ(BytesOf(second), Bytes(kSpPlaintext.begin(), kSpPlaintext.begin() + 5));

    // Drops the only holder of the first plaintext, while the second stays held for the rest of
    // the test and its block must remain untouched.
    held = Buffer2();
    const uint8_t* const secondBlock = second.GetFragment(0).GetBytes();
    Buffer2 longer = decrypt(whole);
    const uint8_t* const recycledBlock = longer.GetFragment(0).GetBytes();
    EXPECT_NE(recycledBlock, secondBlock);
    longer = Buffer2();
    Buffer2 shorter = decrypt(five);
    // An assertion that stops the test, because the check for leftovers below means something only
    // if this really is the block that held the longer plaintext.
    ASSERT_EQ(shorter.GetFragment(0).GetBytes(), recycledBlock);
    EXPECT_EQ(BytesOf(shorter), Bytes(kSpPlaintext.begin(), kSpPlaintext.begin() + 5));
    memory::BufferFragment grown = shorter.GetFragment(0);
    // Widens a copy of the fragment from 5 to 64 bytes to look past the plaintext's end. The 59
    // bytes behind it must be zero rather than the tail of the earlier plaintext.
    grown.SetSize(kSpPlaintext.size());
    EXPECT_EQ(Bytes(grown.GetBytes() + 5, grown.GetBytes() + kSpPlaintext.size()), Bytes(kSpPlaintext.size() - 5, 0));
}

TEST_F(Aes128CtrCipherTest, ShortInputsUseAWholeBlockOfRoomAndDecryptToTheirLength) {
    size_t written = 0;
    const Bytes five(kSpPlaintext.begin(), kSpPlaintext.begin() + 5);
    const Bytes encrypted =
        Encrypt(MakeFragmented({kSpKey}), MakeFragmented({kSpCounter}), MakeFragmented({five}), &written);
    // The count is the input's length, not the 16 bytes of room provided.
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(ToHex(encrypted), ToHex(Bytes(kSpCiphertext.begin(), kSpCiphertext.begin() + 5)));
    EXPECT_EQ(Decrypt(MakeFragmented({kSpKey}), MakeFragmented({kSpCounter}), MakeFragmented({encrypted})), five);
    // A buffer without any fragments decrypts to an empty plaintext.
    EXPECT_TRUE(Decrypt(MakeFragmented({kSpKey}), MakeFragmented({kSpCounter}), Buffer2()).empty());
}

TEST_F(Aes128CtrCipherTest, RefusesKeysCounterBlocksAndLengthsThatDoNotFit) {
    const Buffer2 key = MakeFragmented({kSpKey});
    const Buffer2 counter = MakeFragmented({kSpCounter});
    const Buffer2 input = MakeFragmented({kSpPlaintext});
    const Buffer2 emptyKey;
    const Buffer2 shortKey = MakeFragmented({Bytes(kSpKey.begin(), kSpKey.begin() + 15)});
    // The counter block is 16 + 1 bytes in two fragments, so the check has to add up the fragments
    // instead of looking at the first one.
    const Buffer2 longCounter = MakeFragmented({kSpCounter, Bytes{1}});
    const auto decrypt = [&](const Buffer2& k, const Buffer2& c, int length) {
        // The length is copied because the parameter is gone when the action runs later; the
        // buffers are referenced, as they live until the test ends.
        return [&, length] {
            cipher_.Decrypt(Buffer2View<const uint8_t*>(k), Buffer2View<const uint8_t*>(c), length,
                            Buffer2View<const uint8_t*>(input));
        };
    };
    // A valid call first, so that a refused key could otherwise fall back on this one.
    EXPECT_EQ(Decrypt(key, counter, input), kSpCiphertext);
    const struct {
        std::function<void()> action;
        const char* message;
    } cases[] = {
        {decrypt(emptyKey, counter, 64), "Key must be [16] bytes, got [0]"},
        {decrypt(shortKey, counter, 64), "Key must be [16] bytes, got [15]"},
        {decrypt(key, longCounter, 64), "Counter block must be [16] bytes, got [17]"},
        {decrypt(key, counter, 63), "Decrypt length [63] must equal the input's [64] bytes"},
        {decrypt(key, counter, 65), "Decrypt length [65] must equal the input's [64] bytes"},
        {decrypt(key, counter, 1), "Decrypt length [1] must equal the input's [64] bytes"},
        {decrypt(key, counter, -1), "Decrypt length [-1] must equal the input's [64] bytes"},
        {[&] { Encrypt(emptyKey, counter, input); }, "Key must be [16] bytes, got [0]"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(ErrorOf(c.action).find(c.message), std::string::npos) << c.message << ": " << ErrorOf(c.action);
    }
}

TEST_F(Aes128CtrCipherTest, RefusesOutputsThatCannotHoldTheInput) {
    const Buffer2 key = MakeFragmented({kSpKey});
    const Buffer2 counter = MakeFragmented({kSpCounter});
    const Buffer2 input = MakeFragmented({kSpPlaintext});
    // Its size is 63 although its capacity is 64: the size decides.
    Buffer2 shortOutput = factory_->CreateBuffer2(63, 64);
    // Holds 64 bytes in total, but as 32 + 32. Inputs may be fragmented, whereas the output may
    // not.
    Buffer2 splitOutput = MakeFragmented({Bytes(32), Bytes(32)});
    for (Buffer2* output : {&shortOutput, &splitOutput}) {
        const std::string error = ErrorOf([&] {
            cipher_.Encrypt(Buffer2View<const uint8_t*>(key), Buffer2View<const uint8_t*>(counter), 64,
                            Buffer2View<const uint8_t*>(input), Buffer2View<uint8_t*>(*output));
        });
        EXPECT_NE(error.find("Output must be one contiguous run of at least [64] bytes"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace crypto
}  // namespace tavrin
