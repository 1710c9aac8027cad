#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/Fec/FecMessage.h"
#include "Protocol/Rtp/Fec/FecPacketHeader.h"
#include "Rtp/Fec/HeaderBitStringWriter.h"
#include "Rtp/Fec/HeaderRecoveryBitStream.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Computes one ULPFEC level-0 message over the payloads it protects (RFC 5109 section 7): the
// recovery fields are the XOR of their header bit strings, the level-0 payload the XOR of their
// media data, each zero-padded to the longest. A one-shot value: a preset level-0 payload (a relay's)
// replaces the data XOR and is moved out by the build.
class FecMessageBuilder {
public:
    explicit FecMessageBuilder(std::shared_ptr<const memory::BufferFactory> bufferFactory)
        : bufferFactory_(std::move(bufferFactory)) {}

    FecMessageBuilder& WithLevel0Payload(memory::Buffer2&& level0Payload) {
        level0Payload_ = std::move(level0Payload);
        return *this;
    }

    // Over shared pointers to payloads, in any iterator kind; every one holds Buffer2 data. False
    // for an empty range (silently) and for empty protected data (log-only check).
    template <typename Iterator>
    bool TryBuildFecMessage(Iterator begin, Iterator end, uint64_t sequenceNumberBase, bool longMask,
                            FecLevel0HeaderMask mask, FecMessage* message);

private:
    // XOR of the media data into one contiguous buffer of the longest size.
    template <typename Iterator>
    memory::Buffer2 XorMediaData(Iterator begin, Iterator end) const;
    bool Finish(const uint8_t (&bits)[HeaderRecoveryBitStream::kSize], memory::Buffer2&& level0Payload,
                uint64_t sequenceNumberBase, bool longMask, FecLevel0HeaderMask mask, FecMessage* message) const;
    void XorInto(const memory::Buffer2& data, uint8_t* destination, size_t size) const;
    memory::Buffer2 CreateZeroedBuffer(size_t size) const;

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    std::optional<memory::Buffer2> level0Payload_;
};

template <typename Iterator>
memory::Buffer2 FecMessageBuilder::XorMediaData(Iterator begin, Iterator end) const {
    size_t longest = 0;
    for (Iterator it = begin; it != end; ++it) {
        longest = std::max<size_t>(longest, (*it)->GetBuffer2().GetTotalSize());
    }
    memory::Buffer2 result = CreateZeroedBuffer(longest);
    if (longest > 0) {
        uint8_t* const destination = result.GetFragment(0).GetBytes();
        for (Iterator it = begin; it != end; ++it) {
            XorInto((*it)->GetBuffer2(), destination, longest);
        }
    }
    return result;
}

template <typename Iterator>
bool FecMessageBuilder::TryBuildFecMessage(Iterator begin, Iterator end, uint64_t sequenceNumberBase, bool longMask,
                                           FecLevel0HeaderMask mask, FecMessage* message) {
    if (begin == end) {
        return false;
    }
    memory::Buffer2 level0Payload;
    if (level0Payload_.has_value()) {
        level0Payload = std::move(*level0Payload_);
        level0Payload_.reset();
    } else {
        level0Payload = XorMediaData(begin, end);
    }
    uint8_t bits[HeaderRecoveryBitStream::kSize] = {};
    for (Iterator it = begin; it != end; ++it) {
        HeaderBitStringWriter::XorInto(**it, (*it)->GetBuffer2().GetTotalSize(), bits);
    }
    return Finish(bits, std::move(level0Payload), sequenceNumberBase, longMask, mask, message);
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
