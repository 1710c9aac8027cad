// RTP packets parsed and written, per packet, with allocations counted, for a 160-byte payload
// behind: the bare 12-byte header, two one-byte header-extension elements, 15 CSRCs, SRTP framing
// (10-byte tag), and an extension rewrite (read, change the send time, write). The reference in the
// same run is a copy of the packet into a new block from the same buffer factory.
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/Parsing/RtpMessageWriterFactory.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tavrin::protocol::rtp::parsing;
using tavrin::memory::Buffer2;
using tavrin::protocol::crypto::CryptoType;
using tavrin::protocol::crypto::ProtectionProfileAndCryptoKey;

// Supplies the reader with its crypto state without any handshake. The flag given at construction
// is what IsEnabled reports, and that alone separates the fixture's plain and srtp instances; no
// key material exists in either.
class RtpBenchRetriever : public tavrin::protocol::crypto::IDtlsContextRetriever {
public:
    explicit RtpBenchRetriever(bool enabled) : enabled_(enabled) {}
    void Print(std::ostream* stream) const override { *stream << "Retriever"; }
    bool IsEnabled() const override { return enabled_; }
    bool TryGetProtectionProfilesAndCryptoKeys(CryptoType, std::vector<ProtectionProfileAndCryptoKey>*) const override {
        return false;
    }
    // Answers true whatever enabled_ says, and fills in the profile only. The other fields of *out
    // stay as the caller passed them, so a reader that needed real keys could not run on this
    // class.
    bool TryGetVerifiedProtectionProfileAndCryptoKey(CryptoType, ProtectionProfileAndCryptoKey* out) const override {
        out->protectionProfile = tavrin::protocol::crypto::kSrtpAes128CmSha1_80;
        return true;
    }
    void SetVerifiedProtectionProfileAndCryptoKey(CryptoType, const ProtectionProfileAndCryptoKey&) override {}

private:
    const bool enabled_;
};

enum class Kind { Header, TwoElements, FifteenCsrcs, Srtp };

// Members are initialised in declaration order, and the writer's initialiser uses bufferFactory,
// so bufferFactory has to stay declared above writer.
struct RtpBenchFixture {
    std::shared_ptr<tavrin::memory::BufferFactory> bufferFactory = std::make_shared<tavrin::memory::BufferFactory>();
    std::shared_ptr<const RtpMessageReader> reader = RtpMessageReaderFactory().CreateRtpReader();
    std::shared_ptr<const RtpMessageWriter> writer = RtpMessageWriterFactory(bufferFactory).CreateRtpWriter();
    std::shared_ptr<const RtpBenchRetriever> plain = std::make_shared<RtpBenchRetriever>(false);
    std::shared_ptr<const RtpBenchRetriever> srtp = std::make_shared<RtpBenchRetriever>(true);

    // Appends the parts in wire order: fixed header, then extension or CSRCs, then payload, then
    // tag. Total sizes are 172 bytes for Header, 184 for TwoElements, 232 for FifteenCsrcs and 182
    // for Srtp.
    Buffer2 Packet(Kind kind) const {
        std::vector<uint8_t> bytes = {0x80, 0x60, 0x12, 0x34, 0, 0, 0x03, 0xc0, 0x2a, 0x3b, 0x4c, 0x5d};
        if (kind == Kind::TwoElements) {
            // Sets the extension bit, turning 0x80 into 0x90. Without it the block below would be
            // read as the start of the payload.
            bytes[0] |= 0x10;
            // The length word 2 covers the 8 bytes after it. 0x32 is id 3 with length code 2, so 3
            // bytes follow (12 34 56); 0x80 is id 8 with length code 0, so 1 byte follows (01);
            // two zero bytes pad to a 32-bit boundary.
            const uint8_t block[] = {0xbe, 0xde, 0x00, 0x02, 0x32, 0x12, 0x34, 0x56, 0x80, 0x01, 0x00, 0x00};
            bytes.insert(bytes.end(), block, block + sizeof(block));
        }
        if (kind == Kind::FifteenCsrcs) {
            // The CSRC count is the low four bits, so 15 is the largest it can hold. It must equal
            // the number of 4-byte entries added below, 60 bytes in all.
            bytes[0] |= 0x0f;
            for (uint8_t source = 1; source <= 15; ++source) {
                bytes.insert(bytes.end(), {0xc0, 0, 0, source});
            }
        }
        bytes.insert(bytes.end(), 160, 0x55);
        if (kind == Kind::Srtp) {
            // Constant filler in the place of the tag: no digest is computed, so these bytes serve
            // for framing only.
            bytes.insert(bytes.end(), 10, 0xaa);
        }
        Buffer2 buffer =
            bufferFactory->CreateBuffer2(bytes.size(), bufferFactory->CalculateBufferCapacity(bytes.size()));
        // Copies everything into fragment 0, which relies on the buffer holding the whole packet
        // in one fragment.
        std::memcpy(buffer.GetFragment(0).GetBytes(), bytes.data(), bytes.size());
        return buffer;
    }
};

// Built on the first call and then shared by the benchmarks. Each of them calls this before it
// opens its AllocationScope, so the fixture's own allocations stay out of the counts.
RtpBenchFixture& RtpBenchGetFixture() {
    static RtpBenchFixture fixture;
    return fixture;
}

void Parse(benchmark::State& state, Kind kind) {
    auto& fixture = RtpBenchGetFixture();
    const Buffer2 packet = fixture.Packet(kind);
    const auto& retriever = kind == Kind::Srtp ? fixture.srtp : fixture.plain;
    // Opened only after the packet is built, so that building it is not counted.
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // Declared inside the loop, so every read starts from an empty pointer and dropping the
        // previous message is part of the measured work.
        std::shared_ptr<RtpMessage> message;
        // The reader takes its buffer by move, so each iteration gives away a shallow copy and
        // packet remains usable for the next one.
        Buffer2 copy = packet.CreateShallowCopy();
        if (!fixture.reader->TryBuildMessage(std::move(copy), retriever, 0, &message)) {
            state.SkipWithError("not read");
        }
        benchmark::DoNotOptimize(message);
    }
}

// Reads one message up front and writes that same message in every iteration. The retriever
// matters only to this preparing read; the writer is given none.
void Write(benchmark::State& state, Kind kind) {
    auto& fixture = RtpBenchGetFixture();
    std::shared_ptr<RtpMessage> message;
    fixture.reader->TryBuildMessage(fixture.Packet(kind), kind == Kind::Srtp ? fixture.srtp : fixture.plain, 0,
                                    &message);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        Buffer2 written;
        if (!fixture.writer->TryWriteMessage(*message, &written)) {
            state.SkipWithError("not written");
        }
        benchmark::DoNotOptimize(written);
    }
}

// Read, set a new send time, write: what a header-extension filter does to every packet.
void RewriteExtension(benchmark::State& state) {
    auto& fixture = RtpBenchGetFixture();
    const Buffer2 packet = fixture.Packet(Kind::TwoElements);
    tavrin::bench::AllocationScope allocations(state);
    uint64_t sendTime = 0;
    for (auto _ : state) {
        std::shared_ptr<RtpMessage> message;
        fixture.reader->TryBuildMessage(packet.CreateShallowCopy(), fixture.plain, 0, &message);
        // Depends on Packet(Kind::TwoElements) carrying an element with id 3; change the id there
        // and this lookup has to follow. The mask keeps the value within the element's 3 bytes, so
        // after 0xffffff it wraps to 0.
        message->headerExtension->elements.Find(3)->value = ++sendTime & 0xffffff;
        Buffer2 written;
        if (!fixture.writer->TryWriteMessage(*message, &written)) {
            state.SkipWithError("not written");
        }
        benchmark::DoNotOptimize(written);
    }
}

// The reference: the whole packet copied into a new block.
void CopyPacket(benchmark::State& state, Kind kind) {
    auto& fixture = RtpBenchGetFixture();
    const Buffer2 packet = fixture.Packet(kind);
    const size_t size = packet.GetTotalSize();
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // ReadBytes fills the new block from offset 0 to size, so no byte is left unwritten.
        Buffer2 copy = fixture.bufferFactory->CreateBuffer2ForOverwrite(
            size, fixture.bufferFactory->CalculateBufferCapacity(size));
        tavrin::memory::Buffer2ViewAccessor::ReadBytes(tavrin::memory::Buffer2View<const uint8_t*>(packet),
                                                       copy.GetFragment(0).GetBytes(), 0, size);
        benchmark::DoNotOptimize(copy);
    }
}

BENCHMARK_CAPTURE(Parse, Header12, Kind::Header);
BENCHMARK_CAPTURE(Write, Header12, Kind::Header);
BENCHMARK_CAPTURE(Parse, TwoOneByteElements, Kind::TwoElements);
BENCHMARK_CAPTURE(Write, TwoOneByteElements, Kind::TwoElements);
BENCHMARK_CAPTURE(Parse, FifteenCsrcs, Kind::FifteenCsrcs);
BENCHMARK_CAPTURE(Write, FifteenCsrcs, Kind::FifteenCsrcs);
BENCHMARK_CAPTURE(Parse, SrtpFraming, Kind::Srtp);
BENCHMARK_CAPTURE(Write, SrtpFraming, Kind::Srtp);
BENCHMARK(RewriteExtension);
// The reference runs for two of the sizes, 172 and 184 bytes, to be set against the Parse and
// Write rows of the same name.
BENCHMARK_CAPTURE(CopyPacket, Header12, Kind::Header);
BENCHMARK_CAPTURE(CopyPacket, TwoOneByteElements, Kind::TwoElements);

}  // namespace
