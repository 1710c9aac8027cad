#pragma once

#include "Sdk/Api/Kovra/DataQualityInfo.h"

#include "Protocol/Sdp/SdpMediaValueType.h"

#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Combines the data quality of several tracks, each under its media kind, into one.
class DataQualityInfoBuilder {
public:
    DataQualityInfoBuilder& AddMediaTypeAndDataQualityInfo(const tavrin::protocol::sdp::SdpMediaValueType& kind,
                                                           const DataQualityInfo& info);

    // NoData when no kind has media flow, All when video or application media flow, AudioOnly otherwise;
    // the largest reason of all tracks, those without media flow included.
    DataQualityInfo BuildDataQualityInfo() const;

private:
    std::vector<std::pair<tavrin::protocol::sdp::SdpMediaValueType, DataQualityInfo>> infos_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
