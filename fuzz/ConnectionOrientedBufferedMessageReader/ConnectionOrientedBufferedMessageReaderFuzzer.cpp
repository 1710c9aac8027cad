// A received byte stream reassembled into RFC 4571 frames, once whole and once cut into pieces of
// sizes taken from the input itself: both give the same packets, and framing those packets again
// gives back the stream, empty frames and an unfinished tail aside.
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferFragment.h"
#include "Rtp/Parsing/ConnectionOrientedBufferedMessageReader.h"

#include <boost/log/core/core.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tavrin::protocol::rtp::parsing;
using tavrin::memory::Buffer2;
using View = tavrin::memory::Buffer2View<const uint8_t*>;

// Boost's log core is one object for the whole process, so building a Context silences logging for
// every reader made later. The fuzz entry point keeps a single static Context across runs.
struct Context {
    Context() { boost::log::core::get()->set_logging_enabled(false); }

    // Each reader gets parsers of its own, so a frame left half read by one reader or run can't
    // leak into the next. Only the buffer factory is shared.
    ConnectionOrientedBufferedMessageReader MakeReader() const {
        return ConnectionOrientedBufferedMessageReader(std::make_shared<ConnectionOrientedFrameHeaderReader>(),
                                                       std::make_shared<ConnectionOrientedFramedPacketReader>(),
                                                       bufferFactory);
    }

    std::shared_ptr<tavrin::memory::BufferFactory> bufferFactory = std::make_shared<tavrin::memory::BufferFactory>();
};

// Each piece gets a heap block of exactly its size, so a read past its end leaves the allocation.
// An empty input still gets one byte of storage, while the fragment's size stays zero.
Buffer2 Copy(const uint8_t* data, size_t size) {
    std::shared_ptr<uint8_t> block(new uint8_t[size == 0 ? 1 : size], std::default_delete<uint8_t[]>());
    std::memcpy(block.get(), data, size);
    return Buffer2(tavrin::memory::BufferFragment(block, size, size, 0));
}

// All pieces go through the same reader in order, since a frame begun in one piece may end in a
// later one. Packets are flattened to plain bytes so that differing fragmentation can't make equal
// packets compare unequal.
std::vector<std::vector<uint8_t>> Read(ConnectionOrientedBufferedMessageReader* reader,
                                       const std::vector<Buffer2>& pieces) {
    std::vector<std::vector<uint8_t>> packets;
    for (const auto& piece : pieces) {
        reader->Read(View(piece), [&](Buffer2&& packet) {
            std::vector<uint8_t> bytes(packet.GetTotalSize());
            tavrin::memory::Buffer2ViewAccessor::ReadBytes(View(packet), bytes.data(), 0, bytes.size());
            packets.push_back(std::move(bytes));
        });
    }
    return packets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Context context;
    auto whole = context.MakeReader();
    std::vector<Buffer2> all;
    all.push_back(Copy(data, size));
    const auto packets = Read(&whole, all);

    std::vector<Buffer2> pieces;
    for (size_t offset = 0, step = 0; offset < size; ++step) {
        // Pieces are 1 to 7 bytes long, short enough to split a two-byte length. A first byte of 9
        // gives 1 + 9 % 7 = 3. Empty input never enters the loop, so the modulo by size can't
        // divide by zero.
        const size_t length = std::min<size_t>(size - offset, 1 + (data[step % size] % 7));
        pieces.push_back(Copy(data + offset, length));
        offset += length;
    }
    auto cut = context.MakeReader();
    if (Read(&cut, pieces) != packets) {
        std::abort();
    }

    // Framing the packets again gives the stream with its empty frames left out.
    std::vector<uint8_t> framed;
    for (const auto& packet : packets) {
        if (packet.empty() || packet.size() > 0xffff) {
            std::abort();
        }
        // Big-endian length: 258 bytes are written as 01 02.
        framed.push_back(static_cast<uint8_t>(packet.size() >> 8));
        framed.push_back(static_cast<uint8_t>(packet.size()));
        framed.insert(framed.end(), packet.begin(), packet.end());
    }
    std::vector<uint8_t> expected;
    // The stream is walked here without the reader. For 00 02 AA BB 00 00 00 05 CC, the first four
    // bytes are kept, the empty frame is skipped, and the last stops the walk because it wants
    // five bytes and has one.
    for (size_t offset = 0; offset + 2 <= size;) {
        const size_t length = static_cast<size_t>(data[offset]) << 8 | data[offset + 1];
        if (offset + 2 + length > size) {
            break;
        }
        if (length != 0) {
            expected.insert(expected.end(), data + offset, data + offset + 2 + length);
        }
        offset += 2 + length;
    }
    if (framed != expected) {
        std::abort();
    }
    return 0;
}
