/*
 * Folds the data quality of several media kinds into one status and one reason. Entries are only
 * collected at first; the build step reduces them and leaves them in place, so it can be repeated.
 */
#include "Sdk/Api/Kovra/DataQualityInfoBuilder.h"

#include <algorithm>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using tavrin::kovra::DataQualityReason;
using tavrin::kovra::DataQualityStatus;

DataQualityInfoBuilder& DataQualityInfoBuilder::AddMediaTypeAndDataQualityInfo(
    const tavrin::protocol::sdp::SdpMediaValueType& kind, const DataQualityInfo& info) {
    infos_.emplace_back(kind, info);
    return *this;
}

DataQualityInfo DataQualityInfoBuilder::BuildDataQualityInfo() const {
    bool anyFlow = false;
    bool videoOrApplicationFlow = false;
    DataQualityReason reason = DataQualityReason::None;
    for (const auto& entry : infos_) {
        // Audio with data beside video without gives AudioOnly, while video with data gives All
        // even if audio has none. With no entries the result is NoData and None.
        if (entry.second.status != DataQualityStatus::NoData) {
            anyFlow = true;
            videoOrApplicationFlow |= entry.first == tavrin::protocol::sdp::SdpMediaValueType::kVideo ||
                                      entry.first == tavrin::protocol::sdp::SdpMediaValueType::kApplication;
        }
        // Entries without data count here too, and the enumerator values rank the reasons: the
        // highest wins.
        reason = std::max(reason, entry.second.reason);
    }
    const DataQualityStatus status = !anyFlow                 ? DataQualityStatus::NoData
                                     : videoOrApplicationFlow ? DataQualityStatus::All
                                                              : DataQualityStatus::AudioOnly;
    return DataQualityInfo{status, reason};
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
