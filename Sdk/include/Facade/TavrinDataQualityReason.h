#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// Why a stream's quality is limited. Numbered like the core's; crosses only through TavrinDataQualityReasonConverter.
enum class TavrinDataQualityReason : int64_t {
    None = 0,
    UploadLimited = 1,
    DownloadLimited = 2,
    PublisherLimited = 3,
    NetworkLimited = 4,
};

}  // namespace facade
}  // namespace tavrin
