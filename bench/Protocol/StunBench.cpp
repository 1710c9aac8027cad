// STUN messages written and read per second, and the FINGERPRINT CRC's throughput, each against a
// reference in the same run: for messages, the bare cost of their two checksums (the TLS library's
// HMAC-SHA1 keyed once, Boost's byte-wise CRC-32) over the same bytes; for the CRC, Boost's byte-wise
// table loop. Each iteration runs a batch of ours and a batch of the reference, in alternating order.
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeReaderFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeWriterFactory.h"
#include "Protocol/Stun/Parsing/StunHeaderReader.h"
#include "Protocol/Stun/Parsing/StunIceControllingAttribute.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReader.h"
#include "Protocol/Stun/Parsing/StunMessageWriterFactory.h"
#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"
#include "Protocol/Stun/Parsing/StunUseCandidateAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Stun/Parsing/StunChecksumCalculator.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <boost/crc.hpp>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tavrin::protocol::stun::parsing;
using tavrin::memory::Buffer2;
using tavrin::memory::Buffer2View;

// A single item is too short to time with a clock read on each side, so the cost of the two reads
// is spread over 64.
constexpr size_t kStunBenchBatch = 64;
const std::string kPassword = "aB1tE7fK0iZ7cL1wD2zN3y";  // an ICE password: 22 characters
// Twelve bytes, the 96-bit transaction id of RFC 5389. It is fixed, so every run writes the same
// message.
const StunTransactionId kTransactionId = {0x5a, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Sums over all iterations of one benchmark. The items are counted once per iteration, since both
// sides process the same number, and the allocations are those of our side alone.
struct Totals {
    std::chrono::nanoseconds ours{0};
    std::chrono::nanoseconds reference{0};
    uint64_t allocations = 0;
    uint64_t items = 0;
};

// Taking the callable as a template parameter lets the compiler inline it, so very short items are
// not charged an indirect call. A null allocations pointer means the caller does not want the
// count.
template <typename Run>
std::chrono::nanoseconds TimeBatch(Run&& run, uint64_t* allocations) {
    // The counter is read before the clock starts and again after it stops, so neither reading
    // falls into the measured time.
    const uint64_t before = tavrin::bench::AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (size_t item = 0; item < kStunBenchBatch; ++item) {
        run(item);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (allocations != nullptr) {
        *allocations += tavrin::bench::AllocationCount() - before;
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
}

template <typename Ours, typename Reference>
void Compare(benchmark::State& state, size_t itemSize, Ours&& ours, Reference&& reference) {
    Totals totals;
    bool oursFirst = true;
    for (auto _ : state) {
        std::chrono::nanoseconds oursTime{0};
        // Swapping the order each iteration spreads the advantage of running second, with warm
        // caches, evenly over the two sides.
        if (oursFirst) {
            oursTime = TimeBatch(ours, &totals.allocations);
            totals.reference += TimeBatch(reference, nullptr);
        } else {
            totals.reference += TimeBatch(reference, nullptr);
            oursTime = TimeBatch(ours, &totals.allocations);
        }
        oursFirst = !oursFirst;
        totals.ours += oursTime;
        totals.items += kStunBenchBatch;
        // Only our batch is reported as the iteration's time, so the benchmarks using this must be
        // registered with UseManualTime.
        state.SetIterationTime(std::chrono::duration<double>(oursTime).count());
    }
    const double items = static_cast<double>(totals.items);
    state.counters["ns/item"] = static_cast<double>(totals.ours.count()) / items;
    state.counters["reference_ns/item"] = static_cast<double>(totals.reference.count()) / items;
    // Here our time is on top: 1500 ns against a reference of 1000 ns gives 1.5, and lower is
    // better.
    state.counters["ratio"] = static_cast<double>(totals.ours.count()) / static_cast<double>(totals.reference.count());
    state.counters["allocs/item"] = static_cast<double>(totals.allocations) / items;
    state.SetItemsProcessed(static_cast<int64_t>(totals.items));
    // The item size turns the item count into bytes, so the library can report throughput from the
    // same manual time.
    state.SetBytesProcessed(static_cast<int64_t>(totals.items * itemSize));
}

// The codec as the object factories assemble it.
struct Codec {
    // Members are initialized in the order they are declared, and the reader and writer below are
    // built from the earlier ones. Moving one of those behind its user would hand over a pointer
    // that is not yet set.
    std::shared_ptr<tavrin::memory::BufferFactory> bufferFactory = std::make_shared<tavrin::memory::BufferFactory>();
    std::shared_ptr<StunMessageFactory> messageFactory = std::make_shared<StunMessageFactory>();
    std::shared_ptr<const StunHeaderReader> headerReader = std::make_shared<StunHeaderReader>();
    std::shared_ptr<StunAttributeReaderFactory> attributeReaderFactory = std::make_shared<StunAttributeReaderFactory>();
    StunMessageReader reader{headerReader, messageFactory, attributeReaderFactory->GetAttributeHeaderReader(),
                             attributeReaderFactory, nullptr};
    std::shared_ptr<StunMessageWriter> writer =
        StunMessageWriterFactory(bufferFactory, std::make_shared<StunAttributeFactory>(),
                                 std::make_shared<StunAttributeWriterFactory>(bufferFactory))
            .CreateStunMessageWriter();
};

// An ICE connectivity check as the ICE code builds it: USERNAME, PRIORITY, ICE-CONTROLLING, USE-CANDIDATE
// and the password, written with MESSAGE-INTEGRITY and FINGERPRINT (96 bytes).
std::shared_ptr<StunMessage> MakeCheck(const Codec& codec) {
    auto message = codec.messageFactory->CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kBinding);
    message->EmplaceAttribute<StunUsernameAttribute>("Xk3dQ9pLm2Rt7vWz:Yb4eN8sJ");
    message->EmplaceAttribute<StunPriorityAttribute>(1853693695);
    message->EmplaceAttribute<StunIceControllingAttribute>(0x0102030405060708);
    message->EmplaceAttribute<StunUseCandidateAttribute>();
    // The password is not sent as an attribute; it is the key from which the writer computes
    // MESSAGE-INTEGRITY.
    message->SetPassword(kPassword);
    return message;
}

// The bare checksums of a message: HMAC-SHA1 over the bytes before MESSAGE-INTEGRITY with the context
// keyed once, and the CRC-32 over the bytes before FINGERPRINT.
class ChecksumFloor {
public:
    // context_ is created from mac_, so mac_ has to remain the first of the two members.
    ChecksumFloor() : mac_(EVP_MAC_fetch(nullptr, "HMAC", nullptr)), context_(EVP_MAC_CTX_new(mac_)) {
        // The parameter constructor takes a pointer to non-const characters, hence the local
        // array. The length 0 makes OpenSSL measure the string itself.
        char digest[] = "SHA1";
        OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                   OSSL_PARAM_construct_end()};
        // Setting the key is the costly part of a short HMAC and happens once here, so Run does
        // not include it.
        EVP_MAC_init(context_, reinterpret_cast<const unsigned char*>(kPassword.data()), kPassword.size(), parameters);
    }
    ~ChecksumFloor() {
        EVP_MAC_CTX_free(context_);
        EVP_MAC_free(mac_);
    }

    void Run(const uint8_t* message, size_t size) {
        unsigned char integrity[20];
        size_t written = 0;
        // A null key resets the context for a new message and keeps the key set in the
        // constructor. It is needed on each run because the previous one finalized the context.
        EVP_MAC_init(context_, nullptr, 0, nullptr);
        // The last 32 bytes are MESSAGE-INTEGRITY (4 header + 20 digest) and FINGERPRINT (4 + 4).
        // In a 100-byte message the HMAC covers the first 68 bytes and the CRC the first 92. The
        // size must be at least 32, or the unsigned subtraction wraps.
        EVP_MAC_update(context_, message, size - 32);
        EVP_MAC_final(context_, integrity, &written, sizeof(integrity));
        boost::crc_32_type crc;
        crc.process_bytes(message, size - 8);
        // The results are not compared with the message's own, so they are only marked as used, to
        // keep the compiler from removing the calculation.
        benchmark::DoNotOptimize(integrity);
        benchmark::DoNotOptimize(crc.checksum());
    }

private:
    EVP_MAC* mac_;
    EVP_MAC_CTX* context_;
};

void BM_StunWriteBindingRequest(benchmark::State& state) {
    const Codec codec;
    Buffer2 probe;
    // One message is written before the race to learn its size and to give the reference real
    // bytes to work on.
    const uint16_t size = codec.writer->AddToBuffer(true, MakeCheck(codec), kTransactionId, &probe);
    std::vector<uint8_t> bytes(probe.GetFragment(0).GetBytes(), probe.GetFragment(0).GetBytes() + size);
    ChecksumFloor floor;
    Compare(
        state, size,
        [&](size_t) {
            // Building the message and allocating its buffer are part of each measured item, while
            // the reference covers just the checksums. The ratio therefore shows what everything
            // around the checksums costs.
            Buffer2 output;
            benchmark::DoNotOptimize(codec.writer->AddToBuffer(true, MakeCheck(codec), kTransactionId, &output));
        },
        [&](size_t) { floor.Run(bytes.data(), bytes.size()); });
}
BENCHMARK(BM_StunWriteBindingRequest)->UseManualTime();

void BM_StunReadBindingRequestWithChecks(benchmark::State& state) {
    const Codec codec;
    Buffer2 received;
    const uint16_t size = codec.writer->AddToBuffer(true, MakeCheck(codec), kTransactionId, &received);
    std::vector<uint8_t> bytes(received.GetFragment(0).GetBytes(), received.GetFragment(0).GetBytes() + size);
    ChecksumFloor floor;
    Compare(
        state, size,
        [&](size_t) {
            const Buffer2View<const uint8_t*> view(received);
            std::shared_ptr<StunHeader> header;
            std::shared_ptr<StunMessage> message;
            // The order is needed: the message is built from the header that was read, and the
            // checks run on that message. The chain stops at the first failure, so later steps
            // never see a null pointer left by an earlier one.
            if (!codec.headerReader->TryRead(view, &header) ||
                !codec.reader.TryBuildMessageStructure(view, header, &message) || !message->VerifyFingerprint() ||
                !message->VerifyIntegrity(kPassword)) {
                // A failure marks the whole benchmark as an error, because a read that stops early
                // would yield a time that is too good.
                state.SkipWithError("the check did not verify");
            }
        },
        [&](size_t) { floor.Run(bytes.data(), bytes.size()); });
}
BENCHMARK(BM_StunReadBindingRequestWithChecks)->UseManualTime();

void BM_StunCrc32(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const auto factory = std::make_shared<tavrin::memory::BufferFactory>();
    Buffer2 buffer = factory->CreateBuffer2(size, factory->CalculateBufferCapacity(size));
    // The reference works on the same memory as our side, so both find the data equally aligned
    // and cached.
    uint8_t* bytes = buffer.GetFragment(0).GetBytes();
    for (size_t index = 0; index < size; ++index) {
        bytes[index] = static_cast<uint8_t>(index * 13 + 7);
    }
    const StunChecksumCalculator calculator;
    Compare(
        state, size,
        [&](size_t) { benchmark::DoNotOptimize(calculator.CalculateCrc32(Buffer2View<const uint8_t*>(buffer))); },
        [&](size_t) {
            boost::crc_32_type crc;
            crc.process_bytes(bytes, size);
            // STUN defines FINGERPRINT as the CRC-32 XORed with this constant. The reference
            // applies it too, so that both sides produce the final attribute value.
            benchmark::DoNotOptimize(crc.checksum() ^ 0x5354554E);
        });
}
// The sizes go from a short message to 64 KiB, so fixed costs per call show at one end and the
// throughput of the inner loop at the other.
BENCHMARK(BM_StunCrc32)->Arg(96)->Arg(1500)->Arg(65536)->UseManualTime();

}  // namespace
