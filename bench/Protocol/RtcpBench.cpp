// Compound RTCP read and written per packet, with allocations counted: [RR with one block, SDES,
// BYE] (argument 0), [SR with one block, SDES] (1) and [RR with one block, NACK with 50 entries]
// (2). The reference in the same run is a copy of the packet into a new block.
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

// SR from 11223344 (NTP, RTP, counts) with a block for 55667788, SDES with CNAME "abcd".
const uint8_t kSenderReportCompound[] = {
    0x81, 0xc8, 0x00, 0x0c, 0x11, 0x22, 0x33, 0x44, 0xe0, 0x20, 0xa2, 0xa9, 0x52, 0xa5, 0x3f, 0xc0, 0x2e,
    0x48, 0xa5, 0x52, 0x00, 0x00, 0x00, 0x46, 0x00, 0x00, 0x12, 0x1d, 0x55, 0x66, 0x77, 0x88, 0x01, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,
    0x06, 0x81, 0xca, 0x00, 0x03, 0x11, 0x22, 0x33, 0x44, 0x01, 0x04, 0x61, 0x62, 0x63, 0x64, 0x00, 0x00};

// The RR of kCompound, then a NACK for 55667788 with 50 entries (PacketId 100 + 20 i, mask 0x0101).
std::vector<uint8_t> NackCompound() {
    std::vector<uint8_t> bytes(kCompound, kCompound + 32);
    const uint8_t header[] = {0x81, 0xcd, 0x00, 52, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    bytes.insert(bytes.end(), header, header + sizeof(header));
    for (int index = 0; index < 50; ++index) {
        const int id = 100 + 20 * index;
        const uint8_t entry[] = {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0x01, 0x01};
        bytes.insert(bytes.end(), entry, entry + sizeof(entry));
    }
    return bytes;
}

struct Fixture {
    Buffer2 Packet(const uint8_t* data, size_t size) const {
        Buffer2 buffer = bufferFactory->CreateBuffer2(size, bufferFactory->CalculateBufferCapacity(size));
        std::memcpy(buffer.GetFragment(0).GetBytes(), data, size);
        return buffer;
    }

    std::shared_ptr<tavrin::memory::BufferFactory> bufferFactory = std::make_shared<tavrin::memory::BufferFactory>();
    RtcpMessageReaderFactory factory{bufferFactory};
    const std::vector<uint8_t> nack = NackCompound();
    std::vector<Buffer2> packets = [this] {
        std::vector<Buffer2> made;
        made.push_back(Packet(kCompound, sizeof(kCompound)));
        made.push_back(Packet(kSenderReportCompound, sizeof(kSenderReportCompound)));
        made.push_back(Packet(nack.data(), nack.size()));
        return made;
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
        if (!fixture.factory.GetDecryptedCompoundMessageReader()->TryBuildMessage(View(fixture.packets[state.range(0)]),
                                                                                  0, &message)) {
            state.SkipWithError("not read");
        }
        benchmark::DoNotOptimize(message);
    }
}

void WriteCompound(benchmark::State& state) {
    auto& fixture = GetFixture();
    std::shared_ptr<RtcpDecryptedCompoundMessage> message;
    fixture.factory.GetDecryptedCompoundMessageReader()->TryBuildMessage(View(fixture.packets[state.range(0)]), 0,
                                                                         &message);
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
    const Buffer2& packet = fixture.packets[state.range(0)];
    const size_t size = packet.GetTotalSize();
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        Buffer2 copy = fixture.bufferFactory->CreateBuffer2ForOverwrite(
            size, fixture.bufferFactory->CalculateBufferCapacity(size));
        tavrin::memory::Buffer2ViewAccessor::ReadBytes(View(packet), copy.GetFragment(0).GetBytes(), 0, size);
        benchmark::DoNotOptimize(copy);
    }
}

BENCHMARK(ParseCompound)->DenseRange(0, 2);
BENCHMARK(WriteCompound)->DenseRange(0, 2);
BENCHMARK(CopyCompound)->DenseRange(0, 2);

}  // namespace
