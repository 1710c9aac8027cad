#pragma once

#include "Sdk/Kovra/DataQualityReason.h"
#include "Sdk/Kovra/DataQualityStatus.h"

#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// The data quality of a publisher or a renderer: how much media flows, and what limits it.
struct DataQualityInfo {
    tavrin::kovra::DataQualityStatus status = tavrin::kovra::DataQualityStatus::NoData;
    tavrin::kovra::DataQualityReason reason = tavrin::kovra::DataQualityReason::None;

    bool operator==(const DataQualityInfo& other) const { return status == other.status && reason == other.reason; }
    bool operator!=(const DataQualityInfo& other) const { return !(*this == other); }
};

inline std::ostream& operator<<(std::ostream& stream, const DataQualityInfo& info) {
    return stream << "DataQualityInfo[Status=" << info.status << ", Reason=" << info.reason << "]";
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
