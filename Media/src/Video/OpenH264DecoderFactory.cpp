#include "Media/Video/OpenH264DecoderFactory.h"

#include <wels/codec_api.h>

namespace tavrin {
namespace media {
namespace video {
namespace {

void DestroyDecoder(ISVCDecoder* decoder) {
    decoder->Uninitialize();
    WelsDestroyDecoder(decoder);
}

}  // namespace

long OpenH264DecoderFactory::CreateOpenH264Decoder(std::shared_ptr<ISVCDecoder>* decoder) const {
    ISVCDecoder* instance = nullptr;
    const long result = WelsCreateDecoder(&instance);
    if (result != 0) {
        return result;
    }
    // The shared pointer destroys the instance itself when it cannot be made.
    *decoder = std::shared_ptr<ISVCDecoder>(instance, &DestroyDecoder);
    return 0;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
