// A TURN byte stream over TCP, cut into STUN and ChannelData messages: the first input byte chooses how
// the rest arrives in pieces. Read whole or in pieces, the framer must hand on the same messages, in the
// same order, and report a lost framing at the same point; every message handed on must be one whole
// frame as its header sizes it.
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferFragment.h"
#include "Stun/StunStreamFramer.h"

#include <boost/log/core/core.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using tavrin::memory::Buffer2;
using tavrin::protocol::stun::StunStreamFramer;

const std::shared_ptr<const tavrin::memory::BufferFactory>& Buffers() {
    static const auto buffers = [] {
        boost::log::core::get()->set_logging_enabled(false);
        return std::make_shared<const tavrin::memory::BufferFactory>();
    }();
    return buffers;
}

Buffer2 BufferOf(const uint8_t* data, size_t size) {
    Buffer2 buffer = Buffers()->CreateBuffer2(size, Buffers()->CalculateBufferCapacity(size));
    if (size != 0) {
        std::memcpy(buffer.GetFragment(0).GetBytes(), data, size);
    }
    return buffer;
}

std::vector<uint8_t> BytesOf(const Buffer2& buffer) {
    std::vector<uint8_t> bytes;
    for (size_t index = 0; index < buffer.GetNumberOfFragments(); ++index) {
        const auto& fragment = buffer.GetFragment(index);
        bytes.insert(bytes.end(), fragment.GetBytes(), fragment.GetBytes() + fragment.size);
    }
    return bytes;
}

struct Outcome {
    std::vector<std::vector<uint8_t>> messages;
    bool framed = true;
};

// Reads the pieces until the framing is lost.
Outcome Read(const uint8_t* data, size_t size, const std::vector<size_t>& pieceSizes) {
    StunStreamFramer framer(Buffers());
    Outcome outcome;
    size_t at = 0;
    for (size_t piece = 0; at < size && outcome.framed; ++piece) {
        const size_t length = piece < pieceSizes.size() ? std::min(pieceSizes[piece], size - at) : size - at;
        outcome.framed = framer.Read(BufferOf(data + at, length),
                                     [&outcome](Buffer2&& message) { outcome.messages.push_back(BytesOf(message)); });
        at += length;
    }
    return outcome;
}

void CheckFrame(const std::vector<uint8_t>& message) {
    if (message.size() < 4) {
        std::abort();
    }
    const size_t length = static_cast<size_t>(message[2]) << 8 | message[3];
    if (message[0] < 0x40) {
        // STUN: the header and the length it announces, a multiple of 4.
        if (message.size() != StunStreamFramer::kStunHeaderSize + length || length % 4 != 0) {
            std::abort();
        }
    } else if (message[0] < 0x80) {
        // ChannelData: the header and its data, without the padding.
        if (message.size() != StunStreamFramer::kChannelDataHeaderSize + length) {
            std::abort();
        }
    } else {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t cuts = data[0];
    ++data;
    --size;

    // Pieces of 1 to 8 bytes, then the rest, as the first byte's bits say.
    std::vector<size_t> pieceSizes;
    for (int shift = 0; shift < 8; shift += 2) {
        pieceSizes.push_back(static_cast<size_t>(((cuts >> shift) & 3) * 2 + 1 + (shift / 2) % 2));
    }
    const Outcome whole = Read(data, size, {size});
    const Outcome pieces = Read(data, size, pieceSizes);
    const Outcome bytes = Read(data, size, std::vector<size_t>(size, 1));
    if (whole.messages != pieces.messages || whole.framed != pieces.framed || whole.messages != bytes.messages ||
        whole.framed != bytes.framed) {
        std::abort();
    }
    for (const auto& message : whole.messages) {
        CheckFrame(message);
    }
    return 0;
}
