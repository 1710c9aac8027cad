#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tavrin {
namespace protocol {
namespace stun {

// Cuts the byte stream of one TURN connection over TCP or TLS into whole messages: STUN messages,
// delimited by the length of their 20-byte header, and ChannelData messages, delimited by their 4-byte
// header and padded to a multiple of 4 (RFC 5766 section 11.5; the padding is not handed on). A message
// that lies within one piece received is handed on sharing that piece's storage; an unfinished one is
// copied into a buffer of its announced size (at most 20 + 65,532 bytes) until the rest arrives.
//
// Bytes that can start neither kind of message mean the stream lost its framing: nothing after them can
// be trusted, so the framer drops what it holds and reports it. No lock: one reader per connection.
class StunStreamFramer {
public:
    using MessageHandlerType = std::function<void(memory::Buffer2&& message)>;

    static constexpr size_t kStunHeaderSize = 20;
    static constexpr size_t kChannelDataHeaderSize = 4;
    static constexpr size_t kMaximumFrameSize = kStunHeaderSize + 65532;

    explicit StunStreamFramer(std::shared_ptr<const memory::BufferFactory> bufferFactory);

    // Hands each message that the bytes complete to onMessage, in stream order. False when the stream
    // lost its framing (what was held is dropped; messages completed before stay handed on).
    bool Read(memory::Buffer2&& received, const MessageHandlerType& onMessage);

    // Drops an unfinished message, as when the connection ends in the middle of one.
    void Reset();

    bool HasPendingBytes() const { return probeSize_ != 0 || frame_.has_value(); }

private:
    struct FrameSize {
        size_t frame = 0;    // bytes on the stream, padding included
        size_t message = 0;  // bytes handed on
    };

    // Header bytes needed to size the frame that starts with this byte; 0 when no message starts so.
    static size_t ProbeSize(uint8_t firstByte);
    // The size of the frame whose first ProbeSize bytes these are; empty when the header lies.
    static std::optional<FrameSize> ReadFrameSize(const uint8_t* header);

    bool Fail();
    void StartFrame(const FrameSize& size, const uint8_t* header, size_t headerSize);

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    // The first bytes of a frame whose size is not known yet.
    uint8_t probe_[8] = {};
    size_t probeSize_ = 0;
    // A frame of known size being filled.
    std::optional<memory::Buffer2> frame_;
    FrameSize frameSize_;
    size_t frameFilled_ = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
