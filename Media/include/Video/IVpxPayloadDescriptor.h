#pragma once

#include "Common/System/IPrintable.h"

#include <cstddef>

namespace tavrin {
namespace media {
namespace video {

// The parsed payload descriptor in front of the codec data of a received VP8 or VP9 RTP payload.
class IVpxPayloadDescriptor : public system::IPrintable {
public:
    // The first packet of a frame.
    virtual bool IsStartOfFrame() const = 0;
    // The descriptor's length in bytes.
    virtual size_t GetSize() const = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
