#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Rtp/Parsing/ConnectionOrientedFrameHeaderReader.h"
#include "Rtp/Parsing/ConnectionOrientedFramedPacketReader.h"

#include <functional>
#include <memory>
#include <optional>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Reassembles RFC 4571 frames from the pieces of a byte stream, one reader per connection. A frame
// that lies within one piece is handed on sharing that piece's storage; the bytes of an unfinished
// frame (at most 2 + 65,535) are copied and kept until the rest arrives. Empty frames carry nothing
// and are skipped.
class ConnectionOrientedBufferedMessageReader {
public:
    ConnectionOrientedBufferedMessageReader(
        std::shared_ptr<const ConnectionOrientedFrameHeaderReader> frameHeaderReader,
        std::shared_ptr<const ConnectionOrientedFramedPacketReader> framedPacketReader,
        std::shared_ptr<memory::BufferFactory> bufferFactory);

    // Hands each packet that the bytes received complete to onPacket, in stream order.
    void Read(const memory::Buffer2View<const uint8_t*>& received,
              const std::function<void(memory::Buffer2&& packet)>& onPacket);

private:
    // The whole frames at the start of the view; returns the bytes they took.
    size_t ReadFrames(const memory::Buffer2View<const uint8_t*>& view,
                      const std::function<void(memory::Buffer2&& packet)>& onPacket) const;
    memory::Buffer2 Copy(const memory::Buffer2View<const uint8_t*>& first,
                         const memory::Buffer2View<const uint8_t*>& second) const;

    const std::shared_ptr<const ConnectionOrientedFrameHeaderReader> frameHeaderReader_;
    const std::shared_ptr<const ConnectionOrientedFramedPacketReader> framedPacketReader_;
    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    // The start of an unfinished frame.
    std::optional<memory::Buffer2> pending_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
