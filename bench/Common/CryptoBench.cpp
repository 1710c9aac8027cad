// Per-packet cost of the SRTP primitives against the library's own limit, measured in the same run:
// the same EVP calls in a tight loop, with the context keyed once and only the IV changing per packet (for
// HMAC, the digest states after the inner and outer pad copied per packet).
// Each iteration runs a batch of ours and a batch of the reference, in alternating order.
#include "Common/Crypto/Aes128CtrCipher.h"
#include "Common/Crypto/HmacSha1Calculator.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using tavrin::memory::Buffer2;
using tavrin::memory::Buffer2View;

// Reading the clock once per batch spreads its cost over 64 packets. The packet index runs from 0
// to 63 and so fits the single byte that the benchmarks write it to.
constexpr size_t kBatch = 64;
// Twenty bytes, the key length SRTP uses with HMAC-SHA1 and also the size of a SHA-1 digest.
constexpr size_t kAuthenticationKeyLength = 20;

// Allocations made by the library itself, counted when its allocator could be replaced before first use.
std::atomic<uint64_t> libraryAllocations{0};
void* CountingMalloc(size_t size, const char*, int) {
    // Relaxed order is enough, because the counter is a plain tally and guards no other data.
    libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void* CountingRealloc(void* pointer, size_t size, const char*, int) {
    // Counts each call as one allocation, even when the block is resized in place.
    libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::realloc(pointer, size);
}
// Needed as the partner of the two functions above, so that blocks from std::malloc return to
// std::free. Releases are not counted.
void CountingFree(void* pointer, const char*, int) {
    std::free(pointer);
}
// Runs during static initialization because OpenSSL accepts new memory functions only before its
// first allocation. If it refuses, this is false and the library counters report -1.
const bool libraryAllocationsCounted = CRYPTO_set_mem_functions(CountingMalloc, CountingRealloc, CountingFree) == 1;

// Sums over all batches of one benchmark run. Both sides process the same number of packets, so a
// single packet count divides both.
struct Totals {
    std::chrono::nanoseconds ours{0};
    std::chrono::nanoseconds reference{0};
    uint64_t oursAllocations = 0;
    uint64_t oursLibraryAllocations = 0;
    uint64_t referenceLibraryAllocations = 0;
    uint64_t packets = 0;
};

// Calls run with 0 to kBatch - 1 and adds what the batch allocated to the given totals. The
// allocations pointer may be null; library is always written and must be valid.
template <typename Run>
std::chrono::nanoseconds TimeBatch(Run&& run, uint64_t* allocations, uint64_t* library) {
    // Both counters are read before the clock starts and again after it stops, so the bookkeeping
    // stays out of the measured time.
    const uint64_t allocationsBefore = tavrin::bench::AllocationCount();
    const uint64_t libraryBefore = libraryAllocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (size_t packet = 0; packet < kBatch; ++packet) {
        run(packet);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (allocations != nullptr) {
        *allocations += tavrin::bench::AllocationCount() - allocationsBefore;
    }
    *library += libraryAllocations.load() - libraryBefore;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
}

// Runs both callables once per iteration as whole batches and publishes the totals as counters.
// The benchmark's own time is that of our side alone, per batch of 64 packets and not per packet.
template <typename Ours, typename Reference>
void Compare(benchmark::State& state, size_t packetSize, Ours&& ours, Reference&& reference) {
    Totals totals;
    bool oursFirst = true;
    for (auto _ : state) {
        std::chrono::nanoseconds oursTime{0};
        // Swapping the order each time spreads the effect of going first, such as cold caches,
        // over both sides instead of charging it to one.
        if (oursFirst) {
            oursTime = TimeBatch(ours, &totals.oursAllocations, &totals.oursLibraryAllocations);
            totals.reference += TimeBatch(reference, nullptr, &totals.referenceLibraryAllocations);
        } else {
            totals.reference += TimeBatch(reference, nullptr, &totals.referenceLibraryAllocations);
            oursTime = TimeBatch(ours, &totals.oursAllocations, &totals.oursLibraryAllocations);
        }
        oursFirst = !oursFirst;
        totals.ours += oursTime;
        totals.packets += kBatch;
        // Takes seconds and has an effect only because each registration below asks for
        // UseManualTime. The reference time appears just in the counters.
        state.SetIterationTime(std::chrono::duration<double>(oursTime).count());
    }
    // Ten iterations give 640 packets, so 64000 ns in total would show as 100 ns per packet.
    const double packets = static_cast<double>(totals.packets);
    state.counters["ns/packet"] = static_cast<double>(totals.ours.count()) / packets;
    state.counters["evp_ns/packet"] = static_cast<double>(totals.reference.count()) / packets;
    // Above 1 means our side is slower: 128000 ns against 64000 ns gives 2.
    state.counters["ratio"] = static_cast<double>(totals.ours.count()) / static_cast<double>(totals.reference.count());
    state.counters["allocs/packet"] = static_cast<double>(totals.oursAllocations) / packets;
    // Minus one marks a count that could not be taken, which a zero would hide.
    state.counters["lib_allocs/packet"] =
        libraryAllocationsCounted ? static_cast<double>(totals.oursLibraryAllocations) / packets : -1;
    state.counters["evp_lib_allocs/packet"] =
        libraryAllocationsCounted ? static_cast<double>(totals.referenceLibraryAllocations) / packets : -1;
    // The rate derived from this uses the manual time, so it describes our side: 640 packets of
    // 1200 bytes are 768000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(totals.packets * packetSize));
}

// One-fragment buffer filled with a pattern.
Buffer2 MakeBuffer(const tavrin::memory::BufferFactory& factory, size_t size, uint8_t seed) {
    Buffer2 buffer = factory.CreateBuffer2(size, factory.CalculateBufferCapacity(size));
    uint8_t* bytes = buffer.GetFragment(0).GetBytes();
    for (size_t index = 0; index < size; ++index) {
        // The cast keeps the low eight bits: with seed 3, index 20 gives 263, stored as 7.
        // Different seeds keep key, counter and input from being alike.
        bytes[index] = static_cast<uint8_t>(seed + index * 13);
    }
    return buffer;
}

void BM_Aes128CtrEncrypt(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const auto factory = std::make_shared<const tavrin::memory::BufferFactory>();
    tavrin::crypto::Aes128CtrCipher cipher(factory);
    const Buffer2 key = MakeBuffer(*factory, 16, 1);
    const Buffer2 counter = MakeBuffer(*factory, 16, 2);
    const Buffer2 input = MakeBuffer(*factory, size, 3);
    // The cipher is asked how much room it needs for this size, so the output is not assumed to
    // equal the input length.
    Buffer2 output = MakeBuffer(*factory, cipher.GetWorkspaceLength(static_cast<int>(size)), 4);
    // The pointer stays valid for the whole run, and writing through it changes the counter that
    // each packet's view then reads.
    uint8_t* counterBytes = counter.GetFragment(0).GetBytes();

    // Fetched once here, so the algorithm lookup is not part of the measured reference time.
    EVP_CIPHER* evpCipher = EVP_CIPHER_fetch(nullptr, "AES-128-CTR", nullptr);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // Expands the key once. The loop below then replaces just the counter block.
    EVP_EncryptInit_ex2(context, evpCipher, key.GetFragment(0).GetBytes(), counterBytes, nullptr);
    // A separate copy, so neither side's change of the packet byte affects the other.
    std::vector<uint8_t> evpCounter(counterBytes, counterBytes + 16);
    std::vector<uint8_t> evpOutput(size + 16);
    const uint8_t* inputBytes = input.GetFragment(0).GetBytes();

    Compare(
        state, size,
        [&](size_t packet) {
            // A new packet index per packet, as SRTP's counter block carries it.
            counterBytes[13] = static_cast<uint8_t>(packet);
            // Keeps the compiler from discarding an encryption whose result nobody reads.
            benchmark::DoNotOptimize(cipher.Encrypt(Buffer2View<const uint8_t*>(key),
                                                    Buffer2View<const uint8_t*>(counter), static_cast<int>(size),
                                                    Buffer2View<const uint8_t*>(input), Buffer2View<uint8_t*>(output)));
        },
        [&](size_t packet) {
            // Varies the same byte as our side. The last two bytes are left alone because SRTP
            // counts the blocks within a packet there: 1200 bytes take 75 blocks of 16.
            evpCounter[13] = static_cast<uint8_t>(packet);
            int written = 0;
            int finalWritten = 0;
            // A null cipher and key keep those already set, while the new counter block restarts
            // the key stream. Without this call each packet would continue the stream of the one
            // before.
            EVP_EncryptInit_ex2(context, nullptr, nullptr, evpCounter.data(), nullptr);
            EVP_EncryptUpdate(context, evpOutput.data(), &written, inputBytes, static_cast<int>(size));
            // Counter mode has no padding, so this adds no bytes; it completes the usual init,
            // update and final sequence.
            EVP_EncryptFinal_ex(context, evpOutput.data() + written, &finalWritten);
            benchmark::DoNotOptimize(evpOutput.data());
        });
    // Can be freed only after Compare returns, because the reference callable uses the context by
    // reference.
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(evpCipher);
}
// Manual time is required here, since Compare times the batches itself and the loop as a whole
// also contains the reference.
BENCHMARK(BM_Aes128CtrEncrypt)->Arg(160)->Arg(1200)->Arg(1400)->UseManualTime();

// Decrypt hands back a buffer by its interface; the cipher takes the block back once the plaintext is
// dropped, so in steady state it allocates no more than the reference, which decrypts into its own buffer.
void BM_Aes128CtrDecrypt(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const auto factory = std::make_shared<const tavrin::memory::BufferFactory>();
    tavrin::crypto::Aes128CtrCipher cipher(factory);
    const Buffer2 key = MakeBuffer(*factory, 16, 1);
    const Buffer2 counter = MakeBuffer(*factory, 16, 2);
    const Buffer2 input = MakeBuffer(*factory, size, 3);
    // Points into the counter buffer, so each packet's view picks up the changed byte without the
    // buffer being rebuilt.
    uint8_t* counterBytes = counter.GetFragment(0).GetBytes();

    EVP_CIPHER* evpCipher = EVP_CIPHER_fetch(nullptr, "AES-128-CTR", nullptr);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex2(context, evpCipher, key.GetFragment(0).GetBytes(), counterBytes, nullptr);
    std::vector<uint8_t> evpCounter(counterBytes, counterBytes + 16);
    // One spare cipher block beyond the data, the slack OpenSSL's general update and final calls
    // may need.
    std::vector<uint8_t> evpOutput(size + 16);
    const uint8_t* inputBytes = input.GetFragment(0).GetBytes();

    Compare(
        state, size,
        [&](size_t packet) {
            counterBytes[13] = static_cast<uint8_t>(packet);
            Buffer2 plaintext = cipher.Decrypt(Buffer2View<const uint8_t*>(key), Buffer2View<const uint8_t*>(counter),
                                               static_cast<int>(size), Buffer2View<const uint8_t*>(input));
            // The plaintext is destroyed when the callable returns, so its block is back with the
            // cipher before the next packet asks for one.
            benchmark::DoNotOptimize(plaintext.GetTotalSize());
        },
        [&](size_t packet) {
            evpCounter[13] = static_cast<uint8_t>(packet);
            int written = 0;
            int finalWritten = 0;
            // As in the encrypting reference, just the counter block is renewed and the expanded
            // key is kept.
            EVP_DecryptInit_ex2(context, nullptr, nullptr, evpCounter.data(), nullptr);
            EVP_DecryptUpdate(context, evpOutput.data(), &written, inputBytes, static_cast<int>(size));
            EVP_DecryptFinal_ex(context, evpOutput.data() + written, &finalWritten);
            benchmark::DoNotOptimize(evpOutput.data());
        });
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(evpCipher);
}
BENCHMARK(BM_Aes128CtrDecrypt)->Arg(160)->Arg(1200)->Arg(1400)->UseManualTime();

// The SRTP authentication tag: the packet, then the 4-byte roll-over counter, under one key.
void BM_HmacSha1Tag(benchmark::State& state, tavrin::crypto::HmacSha1Calculator::Implementation implementation) {
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> packet(size);
    for (size_t index = 0; index < size; ++index) {
        packet[index] = static_cast<uint8_t>(index * 7);
    }
    std::vector<char> key(kAuthenticationKeyLength, 0x5a);
    // The counter value 1 with its most significant byte first, as it is appended to the packet
    // for authentication.
    const uint8_t rolloverCounter[4] = {0, 0, 0, 1};
    tavrin::crypto::HmacSha1Calculator calculator(implementation);
    unsigned char tag[20];

    // Reference: the SHA-1 states after the inner and outer pad, made once, copied per packet.
    EVP_MD* sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    // SHA-1 works on 64-byte blocks, and HMAC fills a shorter key with zeros to that length.
    unsigned char innerPad[64];
    unsigned char outerPad[64];
    for (size_t index = 0; index < 64; ++index) {
        // With this key the first 20 bytes become 0x6c and 0x06, from 0x5a XOR 0x36 and 0x5a XOR
        // 0x5c; the other 44 are the bare pad values 0x36 and 0x5c.
        const unsigned char keyByte = index < key.size() ? static_cast<unsigned char>(key[index]) : 0;
        innerPad[index] = keyByte ^ 0x36;
        outerPad[index] = keyByte ^ 0x5c;
    }
    EVP_MD_CTX* inner = EVP_MD_CTX_new();
    EVP_MD_CTX* outer = EVP_MD_CTX_new();
    EVP_MD_CTX* running = EVP_MD_CTX_new();
    // Inner and outer each absorb one pad block and are never finalized, so they can be copied for
    // every packet.
    EVP_DigestInit_ex(inner, sha1, nullptr);
    EVP_DigestUpdate(inner, innerPad, sizeof(innerPad));
    EVP_DigestInit_ex(outer, sha1, nullptr);
    EVP_DigestUpdate(outer, outerPad, sizeof(outerPad));
    unsigned char evpTag[20];

    Compare(
        state, size,
        [&](size_t index) {
            // Both callables write the same byte of the one shared packet, so packet n of a batch
            // has identical input on either side.
            packet[2] = static_cast<uint8_t>(index);
            // Our side receives the key again with every packet, while the reference has done its
            // key work before the timing begins.
            calculator.StartHmac(key.data(), key.size());
            calculator.UpdateHmac(packet.data(), packet.size());
            calculator.UpdateHmac(rolloverCounter, sizeof(rolloverCounter));
            calculator.FinishHmac(tag);
            benchmark::DoNotOptimize(tag);
        },
        [&](size_t index) {
            packet[2] = static_cast<uint8_t>(index);
            unsigned char innerDigest[20];
            unsigned int written = 0;
            // Overwrites whatever the previous packet left in running, which could not be updated
            // further after its final call.
            EVP_MD_CTX_copy_ex(running, inner);
            EVP_DigestUpdate(running, packet.data(), packet.size());
            EVP_DigestUpdate(running, rolloverCounter, sizeof(rolloverCounter));
            EVP_DigestFinal_ex(running, innerDigest, &written);
            // The same context now serves the outer hash, which covers the outer pad and the
            // 20-byte inner digest and yields the tag.
            EVP_MD_CTX_copy_ex(running, outer);
            EVP_DigestUpdate(running, innerDigest, sizeof(innerDigest));
            EVP_DigestFinal_ex(running, evpTag, &written);
            benchmark::DoNotOptimize(evpTag);
        });
    EVP_MD_CTX_free(running);
    EVP_MD_CTX_free(outer);
    EVP_MD_CTX_free(inner);
    EVP_MD_free(sha1);
}
// Binds the implementation argument and adds its label to the benchmark name, so both variants
// appear as separate rows over the same packet sizes.
BENCHMARK_CAPTURE(BM_HmacSha1Tag, Fastest, tavrin::crypto::HmacSha1Calculator::Implementation::kFastest)
    ->Arg(160)
    ->Arg(1200)
    ->Arg(1400)
    ->UseManualTime();
// Processors without SHA extensions.
BENCHMARK_CAPTURE(BM_HmacSha1Tag, LibraryBlockFunction,
                  tavrin::crypto::HmacSha1Calculator::Implementation::kLibraryBlockFunction)
    ->Arg(160)
    ->Arg(1200)
    ->Arg(1400)
    ->UseManualTime();

}  // namespace
