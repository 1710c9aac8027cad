#include "Sdk/Api/Kovra/MediaFormatConverter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

pipeline::MediaProtocol MediaFormatConverter::ConvertMediaFormatToMediaProtocol(
    const tavrin::kovra::MediaFormat& format) {
    switch (format) {
        case tavrin::kovra::MediaFormat::I420:
            return pipeline::MediaProtocol::kI420;
        case tavrin::kovra::MediaFormat::NV12:
            return pipeline::MediaProtocol::kNv12;
        case tavrin::kovra::MediaFormat::ARGB:
            return pipeline::MediaProtocol::kArgb;
    }
    TAVRIN_FAIL("Unable to map pipeline::MediaFormat value [" << static_cast<int32_t>(format)
                                                              << "] to pipeline::MediaProtocol");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
