// Compound RTCP (RR with one block, SDES, BYE) read and written per packet, with allocations
// counted; the reference in the same run is a copy of the packet into a new block.
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tavrin::protocol::rtcp::parsing;
using tavrin::memory::Buffer2;
using View = tavrin::memory::Buffer2View<const uint8_t*>;

// RR from 11223344 with a block for 55667788, SDES with CNAME "abcd", BYE.
const uint8_t kCompound[] = {0x81, 0xc9, 0x00, 0x07, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x01, 0x00,
                             0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05,
                             0x00, 0x00, 0x00, 0x06, 0x81, 0xca, 0x00, 0x03, 0x11, 0x22, 0x33, 0x44, 0x01, 0x04,
                             0x61, 0x62, 0x63, 0x64, 0x00, 0x00, 0x81, 0xcb, 0x00, 0x01, 0x11, 0x22, 0x33, 0x44};

struct Fixture {
    std::shared_ptr<tavrin::memory::BufferFactory> bufferFactory = std::make_shared<tavrin::memory::BufferFactory>();
    RtcpMessageReaderFactory factory{bufferFactory};
    Buffer2 packet = [this] {
        Buffer2 buffer =
            bufferFactory->CreateBuffer2(sizeof(kCompound), bufferFactory->CalculateBufferCapacity(sizeof(kCompound)));
        std::memcpy(buffer.GetFragment(0).GetBytes(), kCompound, sizeof(kCompound));
        return buffer;
    }();
};

Fixture& GetFixture() {
    static Fixture fixture;
    return fixture;
}

void ParseCompound(benchmark::State& state) {
    auto& fixture = GetFixture();
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        if (!fixture.factory.GetDecryptedCompoundMessageReader()->TryBuildMessage(View(fixture.packet), 0, &message)) {
            state.SkipWithError("not read");
        }
        benchmark::DoNotOptimize(message);
    }
}

void WriteCompound(benchmark::State& state) {
    auto& fixture = GetFixture();
    std::shared_ptr<RtcpDecryptedCompoundMessage> message;
    fixture.factory.GetDecryptedCompoundMessageReader()->TryBuildMessage(View(fixture.packet), 0, &message);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        Buffer2 written;
        if (!fixture.factory.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(message, &written)) {
            state.SkipWithError("not written");
        }
        benchmark::DoNotOptimize(written);
    }
}

void CopyCompound(benchmark::State& state) {
    auto& fixture = GetFixture();
    const size_t size = fixture.packet.GetTotalSize();
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        Buffer2 copy = fixture.bufferFactory->CreateBuffer2ForOverwrite(
            size, fixture.bufferFactory->CalculateBufferCapacity(size));
        tavrin::memory::Buffer2ViewAccessor::ReadBytes(View(fixture.packet), copy.GetFragment(0).GetBytes(), 0, size);
        benchmark::DoNotOptimize(copy);
    }
}

BENCHMARK(ParseCompound);
BENCHMARK(WriteCompound);
BENCHMARK(CopyCompound);

}  // namespace
