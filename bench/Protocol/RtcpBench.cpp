// Compound RTCP read and written per packet, with allocations counted: [RR with one block, SDES,
// BYE] (argument 0), [SR with one block, SDES] (1), [RR with one block, NACK with 50 entries] (2),
// [SR with one block, SDES, bit-rate notification (format 30) with one entry] (3) and [RR, TVRN APP
// with six key-type-value blocks] (4). The reference in the same run is a copy of the packet into a
// new block.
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

// kSenderReportCompound, then a bit-rate notification from 55667788 about 11223344: 2,500,000 bit/s,
// overhead 40, reason 2.
std::vector<uint8_t> NotificationCompound() {
    std::vector<uint8_t> bytes(kSenderReportCompound, kSenderReportCompound + sizeof(kSenderReportCompound));
    const uint8_t notification[] = {0x9e, 0xcd, 0x00, 0x05, 0x55, 0x66, 0x77, 0x88, 0x11, 0x22, 0x33, 0x44,
                                    0x55, 0x66, 0x77, 0x88, 0x16, 0x62, 0x5a, 0x28, 0x20, 0x00, 0x00, 0x00};
    bytes.insert(bytes.end(), notification, notification + sizeof(notification));
    return bytes;
}

// An empty RR, then TVRN: bool "muted", uint32_t "bitrate", int16_t "offset", double "gain", string
// "codec" = "opus", uint64_t "ntp"; 2 bytes of padding.
std::vector<uint8_t> TavrinCompound() {
    std::vector<uint8_t> blocks = {
        0x00, 5,    'm',  'u',  't',  'e', 'd', 1,   1,   0x05, 7,    'b',  'i',  't',  'r',  'a',  't',  'e', 4,
        0x00, 0x26, 0x25, 0xa0, 0x04, 6,   'o', 'f', 'f', 's',  'e',  't',  2,    0xff, 0xfe, 0x0a, 4,    'g', 'a',
        'i',  'n',  8,    0x3f, 0xf8, 0,   0,   0,   0,   0,    0,    0x0b, 5,    'c',  'o',  'd',  'e',  'c', 4,
        'o',  'p',  'u',  's',  0x07, 3,   'n', 't', 'p', 8,    0xe0, 0x20, 0xa2, 0xa9, 0x52, 0xa5, 0x3f, 0xc0};
    while (blocks.size() % 4 != 0) {
        blocks.push_back(0);
    }
    const auto length = static_cast<uint8_t>((12 + blocks.size()) / 4 - 1);
    std::vector<uint8_t> bytes = {0x80, 0xc9,   0x00, 0x01, 0x11, 0x22, 0x33, 0x44, 0x80, 0xcc,
                                  0x00, length, 0x11, 0x22, 0x33, 0x44, 'T',  'V',  'R',  'N'};
    // Reserved first: GCC 12 warns of an out-of-bounds copy (a false positive) in the growing insert.
    bytes.reserve(bytes.size() + blocks.size());
    bytes.insert(bytes.end(), blocks.begin(), blocks.end());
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
    const std::vector<uint8_t> notification = NotificationCompound();
    const std::vector<uint8_t> tavrin = TavrinCompound();
    std::vector<Buffer2> packets = [this] {
        std::vector<Buffer2> made;
        made.push_back(Packet(kCompound, sizeof(kCompound)));
        made.push_back(Packet(kSenderReportCompound, sizeof(kSenderReportCompound)));
        made.push_back(Packet(nack.data(), nack.size()));
        made.push_back(Packet(notification.data(), notification.size()));
        made.push_back(Packet(tavrin.data(), tavrin.size()));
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

BENCHMARK(ParseCompound)->DenseRange(0, 4);
BENCHMARK(WriteCompound)->DenseRange(0, 4);
BENCHMARK(CopyCompound)->DenseRange(0, 4);

}  // namespace
