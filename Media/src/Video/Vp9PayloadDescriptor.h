#pragma once

#include "Media/Video/IVpxPayloadDescriptor.h"

namespace tavrin {
namespace media {
namespace video {

// A VP9 payload descriptor whose fields are not kept.
class Vp9PayloadDescriptor final : public IVpxPayloadDescriptor {
public:
    Vp9PayloadDescriptor();

    void Print(std::ostream* stream) const override;
    bool IsStartOfFrame() const override { return false; }
    size_t GetSize() const override { return 0; }
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
