#pragma once

#include <memory>

class ISVCDecoder;

namespace tavrin {
namespace media {
namespace video {

// Creates OpenH264 decoder instances.
class IOpenH264DecoderFactory {
public:
    virtual ~IOpenH264DecoderFactory() = default;
    // 0 on success; dropping the last reference uninitializes and destroys the instance.
    virtual long CreateOpenH264Decoder(std::shared_ptr<ISVCDecoder>* decoder) const = 0;
};

class OpenH264DecoderFactory final : public IOpenH264DecoderFactory {
public:
    long CreateOpenH264Decoder(std::shared_ptr<ISVCDecoder>* decoder) const override;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
