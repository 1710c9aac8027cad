// Per-packet cost of the SRTP primitives against the library's own limit, measured in the same run:
// the same EVP calls in a tight loop, with the context keyed once and only the IV changing per packet.
// Each iteration runs a batch of ours and a batch of the reference, in alternating order.
#include "Common/Crypto/HmacSha1Calculator.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Crypto/Aes128CtrCipher.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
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

constexpr size_t kBatch = 64;
constexpr size_t kAuthenticationKeyLength = 20;

// Allocations made by the library itself, counted when its allocator could be replaced before first use.
std::atomic<uint64_t> libraryAllocations{0};
void* CountingMalloc(size_t size, const char*, int) {
    libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void* CountingRealloc(void* pointer, size_t size, const char*, int) {
    libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::realloc(pointer, size);
}
void CountingFree(void* pointer, const char*, int) {
    std::free(pointer);
}
const bool libraryAllocationsCounted = CRYPTO_set_mem_functions(CountingMalloc, CountingRealloc, CountingFree) == 1;

struct Totals {
    std::chrono::nanoseconds ours{0};
    std::chrono::nanoseconds reference{0};
    uint64_t oursAllocations = 0;
    uint64_t oursLibraryAllocations = 0;
    uint64_t referenceLibraryAllocations = 0;
    uint64_t packets = 0;
};

template <typename Run>
std::chrono::nanoseconds TimeBatch(Run&& run, uint64_t* allocations, uint64_t* library) {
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

template <typename Ours, typename Reference>
void Compare(benchmark::State& state, size_t packetSize, Ours&& ours, Reference&& reference) {
    Totals totals;
    bool oursFirst = true;
    for (auto _ : state) {
        std::chrono::nanoseconds oursTime{0};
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
        state.SetIterationTime(std::chrono::duration<double>(oursTime).count());
    }
    const double packets = static_cast<double>(totals.packets);
    state.counters["ns/packet"] = static_cast<double>(totals.ours.count()) / packets;
    state.counters["evp_ns/packet"] = static_cast<double>(totals.reference.count()) / packets;
    state.counters["ratio"] = static_cast<double>(totals.ours.count()) / static_cast<double>(totals.reference.count());
    state.counters["allocs/packet"] = static_cast<double>(totals.oursAllocations) / packets;
    state.counters["lib_allocs/packet"] =
        libraryAllocationsCounted ? static_cast<double>(totals.oursLibraryAllocations) / packets : -1;
    state.counters["evp_lib_allocs/packet"] =
        libraryAllocationsCounted ? static_cast<double>(totals.referenceLibraryAllocations) / packets : -1;
    state.SetBytesProcessed(static_cast<int64_t>(totals.packets * packetSize));
}

// One-fragment buffer filled with a pattern.
Buffer2 MakeBuffer(const tavrin::memory::BufferFactory& factory, size_t size, uint8_t seed) {
    Buffer2 buffer = factory.CreateBuffer2(size, factory.CalculateBufferCapacity(size));
    uint8_t* bytes = buffer.GetFragment(0).GetBytes();
    for (size_t index = 0; index < size; ++index) {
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
    Buffer2 output = MakeBuffer(*factory, cipher.GetWorkspaceLength(static_cast<int>(size)), 4);
    uint8_t* counterBytes = counter.GetFragment(0).GetBytes();

    EVP_CIPHER* evpCipher = EVP_CIPHER_fetch(nullptr, "AES-128-CTR", nullptr);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex2(context, evpCipher, key.GetFragment(0).GetBytes(), counterBytes, nullptr);
    std::vector<uint8_t> evpCounter(counterBytes, counterBytes + 16);
    std::vector<uint8_t> evpOutput(size + 16);
    const uint8_t* inputBytes = input.GetFragment(0).GetBytes();

    Compare(
        state, size,
        [&](size_t packet) {
            // A new packet index per packet, as SRTP's counter block carries it.
            counterBytes[13] = static_cast<uint8_t>(packet);
            benchmark::DoNotOptimize(cipher.Encrypt(Buffer2View<const uint8_t*>(key),
                                                    Buffer2View<const uint8_t*>(counter), static_cast<int>(size),
                                                    Buffer2View<const uint8_t*>(input), Buffer2View<uint8_t*>(output)));
        },
        [&](size_t packet) {
            evpCounter[13] = static_cast<uint8_t>(packet);
            int written = 0;
            int finalWritten = 0;
            EVP_EncryptInit_ex2(context, nullptr, nullptr, evpCounter.data(), nullptr);
            EVP_EncryptUpdate(context, evpOutput.data(), &written, inputBytes, static_cast<int>(size));
            EVP_EncryptFinal_ex(context, evpOutput.data() + written, &finalWritten);
            benchmark::DoNotOptimize(evpOutput.data());
        });
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(evpCipher);
}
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
    uint8_t* counterBytes = counter.GetFragment(0).GetBytes();

    EVP_CIPHER* evpCipher = EVP_CIPHER_fetch(nullptr, "AES-128-CTR", nullptr);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex2(context, evpCipher, key.GetFragment(0).GetBytes(), counterBytes, nullptr);
    std::vector<uint8_t> evpCounter(counterBytes, counterBytes + 16);
    std::vector<uint8_t> evpOutput(size + 16);
    const uint8_t* inputBytes = input.GetFragment(0).GetBytes();

    Compare(
        state, size,
        [&](size_t packet) {
            counterBytes[13] = static_cast<uint8_t>(packet);
            Buffer2 plaintext = cipher.Decrypt(Buffer2View<const uint8_t*>(key), Buffer2View<const uint8_t*>(counter),
                                               static_cast<int>(size), Buffer2View<const uint8_t*>(input));
            benchmark::DoNotOptimize(plaintext.GetTotalSize());
        },
        [&](size_t packet) {
            evpCounter[13] = static_cast<uint8_t>(packet);
            int written = 0;
            int finalWritten = 0;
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
void BM_HmacSha1Tag(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> packet(size);
    for (size_t index = 0; index < size; ++index) {
        packet[index] = static_cast<uint8_t>(index * 7);
    }
    std::vector<char> key(kAuthenticationKeyLength, 0x5a);
    const uint8_t rolloverCounter[4] = {0, 0, 0, 1};
    tavrin::crypto::HmacSha1Calculator calculator;
    unsigned char tag[20];

    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* context = EVP_MAC_CTX_new(mac);
    char digest[] = "SHA1";
    OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
    EVP_MAC_init(context, reinterpret_cast<const unsigned char*>(key.data()), key.size(), parameters);
    unsigned char evpTag[20];

    Compare(
        state, size,
        [&](size_t index) {
            packet[2] = static_cast<uint8_t>(index);
            calculator.StartHmac(key.data(), key.size());
            calculator.UpdateHmac(packet.data(), packet.size());
            calculator.UpdateHmac(rolloverCounter, sizeof(rolloverCounter));
            calculator.FinishHmac(tag);
            benchmark::DoNotOptimize(tag);
        },
        [&](size_t index) {
            packet[2] = static_cast<uint8_t>(index);
            size_t written = 0;
            EVP_MAC_init(context, nullptr, 0, nullptr);
            EVP_MAC_update(context, packet.data(), packet.size());
            EVP_MAC_update(context, rolloverCounter, sizeof(rolloverCounter));
            EVP_MAC_final(context, evpTag, &written, sizeof(evpTag));
            benchmark::DoNotOptimize(evpTag);
        });
    EVP_MAC_CTX_free(context);
    EVP_MAC_free(mac);
}
BENCHMARK(BM_HmacSha1Tag)->Arg(160)->Arg(1200)->Arg(1400)->UseManualTime();

}  // namespace
