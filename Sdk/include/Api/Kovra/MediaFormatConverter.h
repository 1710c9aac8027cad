#pragma once

#include "Sdk/Kovra/MediaFormat.h"

#include "Pipeline/MediaProtocol.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

class MediaFormatConverter {
public:
    // Throws TavrinException for a value outside the enumeration.
    static pipeline::MediaProtocol ConvertMediaFormatToMediaProtocol(const tavrin::kovra::MediaFormat& format);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
