#pragma once

#include "Sdk/Kovra/MediaType.h"

#include "Pipeline/MediaType.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Audio and video between the public media type and the pipeline's; every other value has no counterpart.
class MediaTypeConverter {
public:
    // Throw TavrinException for a value without counterpart.
    static tavrin::kovra::MediaType ConvertInternalMediaTypeToKovra(const pipeline::MediaType& mediaType);
    static pipeline::MediaType ConvertKovraMediaTypeToInternal(const tavrin::kovra::MediaType& mediaType);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
