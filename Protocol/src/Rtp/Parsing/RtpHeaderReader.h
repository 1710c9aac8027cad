#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtp/Parsing/RtpHeader.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Reads the 12-byte fixed header. Any version is read; the message reader refuses all but 2.
class RtpHeaderReader {
public:
    // False, untouched, for fewer than 12 bytes. Inline for a view whose first fragment holds the
    // header, the usual case.
    bool TryRead(const memory::Buffer2View<const uint8_t*>& view, RtpHeader* header) const {
        const memory::Buffer2* const buffer = view.GetBuffer();
        if (buffer != nullptr && view.GetSize() >= RtpHeader::kLength &&
            view.GetFragmentIndex() < memory::Buffer2::kMaxNumberOfFragments) {
            const memory::BufferFragment& fragment = buffer->GetFragment(view.GetFragmentIndex());
            if (fragment.IsInUse() && fragment.size >= view.GetOffsetInFragment() + RtpHeader::kLength) {
                Decode(fragment.GetBytes() + view.GetOffsetInFragment(), header);
                return true;
            }
        }
        return TryReadAcrossFragments(view, header);
    }

private:
    static void Decode(const uint8_t* bytes, RtpHeader* header) {
        header->firstByte = bytes[0];
        header->secondByte = bytes[1];
        header->sequenceNumber = static_cast<uint16_t>(bytes[2] << 8 | bytes[3]);
        header->timestamp = static_cast<uint32_t>(bytes[4]) << 24 | static_cast<uint32_t>(bytes[5]) << 16 |
                            static_cast<uint32_t>(bytes[6]) << 8 | bytes[7];
        header->ssrc = static_cast<uint32_t>(bytes[8]) << 24 | static_cast<uint32_t>(bytes[9]) << 16 |
                       static_cast<uint32_t>(bytes[10]) << 8 | bytes[11];
    }

    bool TryReadAcrossFragments(const memory::Buffer2View<const uint8_t*>& view, RtpHeader* header) const;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
