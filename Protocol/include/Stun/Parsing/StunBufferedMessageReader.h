#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Stun/Parsing/StunHeader.h"
#include "Protocol/Stun/Parsing/StunHeaderReader.h"
#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/Parsing/StunMessageReader.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunTransportFraming.h"

#include <cstddef>
#include <memory>
#include <vector>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Cuts received chunks into whole STUN messages for one sender and receiver pair. A message is
// recognised by its header alone (20 bytes plus the length field); after any unreadable header or
// message the cache is dropped, and the next chunk must start with a header.
//
// With kStream framing, bytes that do not yet make a whole message wait for the next chunk. With
// kDatagram framing every chunk is read on its own and must be exactly one whole message: a datagram
// shorter or longer than its header says is refused and counted ("stun-truncated",
// "stun-trailing-bytes"), never held for the next one.
//
// No lock and no thread check of its own: the owner uses it from one thread.
class StunBufferedMessageReader {
public:
    StunBufferedMessageReader(const std::shared_ptr<const StunHeaderReader>& headerReader,
                              const std::shared_ptr<const IStunMessageReaderFactory>& messageReaderFactory,
                              const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                              const std::shared_ptr<logging::Logger>& logger, StunTransportFraming framing);

    // Appends the chunk (with kDatagram, takes it in place of anything cached); true when the cache now
    // begins with at least one whole message, false when more bytes are needed or the cache was dropped.
    bool PushDataAndCheckForCompleteStunMessage(memory::Buffer2&& data);

    // Appends every whole message at the front of the cache to *messages, in order, and keeps an
    // incomplete tail (with kStream). When rawData is given it first receives a shallow copy of the
    // whole cache. False when the cache was not parsable (it is then dropped; messages built before
    // the failure stay appended) or when nothing was ever pushed.
    bool TryBuildMessages(std::vector<std::shared_ptr<StunMessage>>* messages, memory::Buffer2* rawData);

private:
    bool TryReadStunHeader(size_t offset);
    void ResetBuffers();

    std::shared_ptr<const StunHeaderReader> headerReader_;
    std::shared_ptr<StunMessageReader> messageReader_;
    std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const StunTransportFraming framing_;
    boost::optional<memory::Buffer2> cachedBuffer_;
    boost::optional<std::shared_ptr<StunHeader>> cachedHeader_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
