// Byte buffers on the packet path: integer getters per buffer kind, assembling header + payload + tag
// without copying, and slicing and reading near the end of composites with many parts.

#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Memory/CompositeBufferUtilities.h"
#include "Memory/SlicedBuffer.h"
#include "Network/ReceiveBuffer.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using tavrin::memory::Buffer;
using tavrin::memory::Buffer2;
using tavrin::memory::Buffer2IBufferAdapter;
using tavrin::memory::Buffer2View;
using tavrin::memory::Buffer2ViewAccessor;
using tavrin::memory::BufferFactory;
using tavrin::memory::IBuffer;
using tavrin::memory::SlicedBuffer;
using Buffers = std::vector<std::shared_ptr<const IBuffer>>;

constexpr size_t kPacketSize = 1200;
constexpr size_t kHeaderSize = 12;
constexpr size_t kTagSize = 10;

std::shared_ptr<const BufferFactory> Factory() {
    static const auto factory = std::make_shared<const BufferFactory>();
    return factory;
}

std::shared_ptr<Buffer> Filled(size_t size) {
    auto buffer = Factory()->CreateBuffer(size, Factory()->CalculateBufferCapacity(size));
    for (size_t i = 0; i < size; ++i) {
        buffer->SetUInt8(i, static_cast<uint8_t>(i * 7));
    }
    return buffer;
}

// The same packet as each kind of buffer: contiguous, sliced, fragmented (two fragments, as a header
// joined to a payload) and composite (two joined buffers).
std::shared_ptr<const IBuffer> MakeKind(int kind) {
    auto whole = Filled(kPacketSize + 64);
    switch (kind) {
        case 0:
            return Filled(kPacketSize);
        case 1:
            return whole->Slice(32, kPacketSize);
        case 2: {
            Buffer2 joined = Factory()->CreateBuffer2(Filled(kPacketSize / 2)->AsBuffer2(Factory(), false),
                                                      Filled(kPacketSize / 2)->AsBuffer2(Factory(), false));
            return std::make_shared<Buffer2IBufferAdapter>(std::move(joined));
        }
        default:
            return Factory()->CreateBuffer(Buffers{Filled(kPacketSize / 2), Filled(kPacketSize / 2)});
    }
}

const char* const kKindNames[] = {"contiguous", "sliced", "fragmented", "composite"};

// GetUInt32 at every offset of a packet: one virtual call, one bound check, one load and swap.
void BM_GetUInt32(benchmark::State& state) {
    const auto buffer = MakeKind(static_cast<int>(state.range(0)));
    state.SetLabel(kKindNames[state.range(0)]);
    tavrin::bench::AllocationScope allocations(state);
    uint32_t sum = 0;
    for (auto _ : state) {
        for (size_t offset = 0; offset + 4 <= kPacketSize; ++offset) {
            sum += buffer->GetUInt32(offset);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (kPacketSize - 3)));
}
BENCHMARK(BM_GetUInt32)->DenseRange(0, 3);

void BM_GetUInt16(benchmark::State& state) {
    const auto buffer = MakeKind(static_cast<int>(state.range(0)));
    state.SetLabel(kKindNames[state.range(0)]);
    uint32_t sum = 0;
    for (auto _ : state) {
        for (size_t offset = 0; offset + 2 <= kPacketSize; ++offset) {
            sum += buffer->GetUInt16(offset);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (kPacketSize - 1)));
}
BENCHMARK(BM_GetUInt16)->DenseRange(0, 3);

// Reference: the same reads from a raw pointer, memcpy and byte swap, no check.
void BM_GetUInt32RawReference(benchmark::State& state) {
    const auto buffer = Filled(kPacketSize);
    const uint8_t* data = buffer->GetDirectPointer()->GetPointer();
    uint32_t sum = 0;
    for (auto _ : state) {
        for (size_t offset = 0; offset + 4 <= kPacketSize; ++offset) {
            uint32_t value;
            std::memcpy(&value, data + offset, 4);
            sum += __builtin_bswap32(value);
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (kPacketSize - 3)));
}
BENCHMARK(BM_GetUInt32RawReference);

// The Buffer2 path of the protocol readers: ReadBytes into a local through a view, then swap.
void BM_ViewReadUInt32(benchmark::State& state) {
    Buffer2 buffer = state.range(0) == 0
                         ? Filled(kPacketSize)->AsBuffer2(Factory(), false)
                         : Factory()->CreateBuffer2(Filled(kPacketSize / 2)->AsBuffer2(Factory(), false),
                                                    Filled(kPacketSize / 2)->AsBuffer2(Factory(), false));
    state.SetLabel(state.range(0) == 0 ? "one fragment" : "two fragments");
    const Buffer2View<const uint8_t*> view(buffer);
    uint32_t sum = 0;
    for (auto _ : state) {
        for (size_t offset = 0; offset + 4 <= kPacketSize; ++offset) {
            uint32_t value;
            Buffer2ViewAccessor::ReadBytes(view, &value, offset, 4);
            sum += __builtin_bswap32(value);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (kPacketSize - 3)));
}
BENCHMARK(BM_ViewReadUInt32)->Arg(0)->Arg(1);

// A new header block, the received payload (shared) and a new tag block joined into one Buffer2.
void BM_AssembleHeaderPayloadTag(benchmark::State& state) {
    const Buffer2 payload = Filled(kPacketSize)->AsBuffer2(Factory(), false);
    const auto factory = Factory();
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        Buffer2 header = factory->CreateBuffer2(kHeaderSize, factory->CalculateBufferCapacity(kHeaderSize));
        Buffer2 tag = factory->CreateBuffer2(kTagSize, factory->CalculateBufferCapacity(kTagSize));
        Buffer2 packet = factory->CreateBuffer2(std::move(header), payload.CreateShallowCopy(), std::move(tag));
        benchmark::DoNotOptimize(packet.GetTotalSize());
    }
}
BENCHMARK(BM_AssembleHeaderPayloadTag);

// The same through IBuffer: a header Buffer and a tag Buffer joined to the payload by a composite.
void BM_AssembleHeaderPayloadTagComposite(benchmark::State& state) {
    const std::shared_ptr<const IBuffer> payload = Filled(kPacketSize);
    const auto factory = Factory();
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        auto header = factory->CreateBuffer(kHeaderSize, factory->CalculateBufferCapacity(kHeaderSize));
        auto tag = factory->CreateBuffer(kTagSize, factory->CalculateBufferCapacity(kTagSize));
        auto packet = factory->CreateBuffer(Buffers{header, payload, tag});
        benchmark::DoNotOptimize(packet->GetSize());
    }
}
BENCHMARK(BM_AssembleHeaderPayloadTagComposite);

// Reference: the copy that joining without copying avoids.
void BM_AssembleByCopyReference(benchmark::State& state) {
    const auto payload = Filled(kPacketSize);
    const uint8_t* data = payload->GetDirectPointer()->GetPointer();
    const auto factory = Factory();
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        const size_t total = kHeaderSize + kPacketSize + kTagSize;
        Buffer2 packet = factory->CreateBuffer2(total, factory->CalculateBufferCapacity(total));
        std::memcpy(packet.GetFragment(0).GetBytes() + kHeaderSize, data, kPacketSize);
        benchmark::DoNotOptimize(packet.GetTotalSize());
    }
}
BENCHMARK(BM_AssembleByCopyReference);

// Allocation of a receive buffer (1501 bytes, capacity 2048, zeroed) against plain operator new.
void BM_CreateReceiveBuffer2(benchmark::State& state) {
    const auto factory = Factory();
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        Buffer2 buffer = factory->CreateBuffer2(1501, factory->CalculateBufferCapacity(1501));
        benchmark::DoNotOptimize(buffer.GetFragment(0).data.get());
    }
}
BENCHMARK(BM_CreateReceiveBuffer2);

// A received datagram of range(1) bytes in a receive buffer of 1501 bytes: the buffer zeroed whole at
// allocation (range(0) = 0), or, as the sockets make it, left for the datagram and zeroed behind it (1).
void BM_ReceiveDatagram(benchmark::State& state) {
    const auto factory = Factory();
    const bool forOverwrite = state.range(0) == 1;
    const size_t received = static_cast<size_t>(state.range(1));
    const std::vector<uint8_t> datagram(received, 0x5a);
    state.SetLabel(forOverwrite ? "for overwrite" : "zeroed");
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        Buffer2 buffer = forOverwrite ? tavrin::network::ReceiveBuffer::Create(*factory, 1501)
                                      : factory->CreateBuffer2(1501, factory->CalculateBufferCapacity(1501));
        std::memcpy(buffer.GetFragment(0).GetBytes(), datagram.data(), received);
        if (forOverwrite) {
            tavrin::network::ReceiveBuffer::Complete(&buffer, received);
        } else {
            buffer.SetSize(received);
        }
        benchmark::DoNotOptimize(buffer.GetFragment(0).data.get());
    }
}
BENCHMARK(BM_ReceiveDatagram)->ArgsProduct({{0, 1}, {160, 1200}});

void BM_OperatorNewReference(benchmark::State& state) {
    for (auto _ : state) {
        auto* block = static_cast<uint8_t*>(::operator new(2048));
        benchmark::DoNotOptimize(block);
        ::operator delete(block);
    }
}
BENCHMARK(BM_OperatorNewReference);

std::shared_ptr<const IBuffer> ManyParts(size_t parts) {
    Buffers buffers;
    for (size_t i = 0; i < parts; ++i) {
        buffers.push_back(Filled(100));
    }
    return Factory()->CreateBuffer(buffers);
}

// Slicing 20 bytes near the end of a composite of N parts of 100 bytes (inside the last part).
void BM_CompositeSliceNearEnd(benchmark::State& state) {
    const auto composite = ManyParts(static_cast<size_t>(state.range(0)));
    const size_t offset = composite->GetSize() - 50;
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        auto slice = composite->Slice(offset, 20);
        benchmark::DoNotOptimize(slice.get());
    }
}
BENCHMARK(BM_CompositeSliceNearEnd)->Arg(4)->Arg(64)->Arg(1024);

// GetUInt32 near the end: inside the last part, and across the boundary before it.
void BM_CompositeReadNearEnd(benchmark::State& state) {
    const auto composite = ManyParts(static_cast<size_t>(state.range(0)));
    const size_t offset = composite->GetSize() - (state.range(1) == 0 ? 10 : 102);
    state.SetLabel(state.range(1) == 0 ? "inside" : "across");
    tavrin::bench::AllocationScope allocations(state);
    uint32_t sum = 0;
    for (auto _ : state) {
        sum += composite->GetUInt32(offset);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CompositeReadNearEnd)->ArgsProduct({{4, 64, 1024}, {0, 1}});

// Reference: the same value across the boundary gathered by visiting the whole composite.
void BM_ValueAcrossBoundaryByWholeVisit(benchmark::State& state) {
    const auto composite = ManyParts(static_cast<size_t>(state.range(0)));
    const size_t offset = composite->GetSize() - 102;
    uint32_t sum = 0;
    for (auto _ : state) {
        sum += tavrin::memory::CompositeBufferUtilities::GetValueAcrossBoundary<uint32_t>(offset, composite);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ValueAcrossBoundaryByWholeVisit)->Arg(4)->Arg(64)->Arg(1024);

}  // namespace
