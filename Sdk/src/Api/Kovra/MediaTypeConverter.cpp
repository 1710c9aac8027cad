#include "Sdk/Api/Kovra/MediaTypeConverter.h"

#include "Common/System/Checks.h"

#include <cstdint>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

tavrin::kovra::MediaType MediaTypeConverter::ConvertInternalMediaTypeToKovra(const pipeline::MediaType& mediaType) {
    switch (mediaType) {
        case pipeline::MediaType::kAudio:
            return tavrin::kovra::MediaType::Audio;
        case pipeline::MediaType::kVideo:
            return tavrin::kovra::MediaType::Video;
        default:
            break;
    }
    TAVRIN_FAIL("Unable to map pipeline::MediaType value [" << mediaType
                                                            << "] to kovra"
                                                               "::MediaType");
}

pipeline::MediaType MediaTypeConverter::ConvertKovraMediaTypeToInternal(const tavrin::kovra::MediaType& mediaType) {
    switch (mediaType) {
        case tavrin::kovra::MediaType::Audio:
            return pipeline::MediaType::kAudio;
        case tavrin::kovra::MediaType::Video:
            return pipeline::MediaType::kVideo;
    }
    TAVRIN_FAIL(
        "Unable to map kovra"
        "::MediaType value ["
        << static_cast<uint32_t>(mediaType) << "] to pipeline::MediaType");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
