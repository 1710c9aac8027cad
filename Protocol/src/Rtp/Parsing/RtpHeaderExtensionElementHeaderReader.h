#pragma once

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Protocol/Rtp/Parsing/OneByteRtpHeaderExtensionElementHeader.h"
#include "Protocol/Rtp/Parsing/TwoBytesRtpHeaderExtensionElementHeader.h"
#include "Rtp/Parsing/IRtpHeaderExtensionElementHeaderReader.h"
#include "Rtp/Parsing/RtpHeaderExtensionElementDrops.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Copies the H::kLength header bytes into a new H.
template <typename H>
class RtpHeaderExtensionElementHeaderReader final : public IRtpHeaderExtensionElementHeaderReader {
public:
    bool TryRead(const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<const IRtpHeaderExtensionElementHeader>* header) const override {
        if (view.GetSize() < H::kLength) {
            TAVRIN_DROP_INPUT(rtpHeaderExtensionElementDrops)
                << "Buffer size [" << view.GetSize() << "] is less than the read length [" << H::kLength << "]";
            return false;
        }
        uint8_t bytes[H::kLength];
        memory::Buffer2ViewAccessor::ReadBytes(view, bytes, 0, H::kLength);
        *header = Make(bytes, static_cast<const H*>(nullptr));
        return true;
    }

private:
    static std::shared_ptr<const H> Make(const uint8_t* bytes, const OneByteRtpHeaderExtensionElementHeader*) {
        return std::make_shared<const H>(bytes[0]);
    }
    static std::shared_ptr<const H> Make(const uint8_t* bytes, const TwoBytesRtpHeaderExtensionElementHeader*) {
        return std::make_shared<const H>(bytes[0], bytes[1]);
    }
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
