#pragma once

#include "Media/ISenderReportInfo.h"
#include "Media/SynchronizationTimeBase.h"

#include <memory>

namespace tavrin {
namespace media {

// The master stream's sender report at the payload that set the time base, with that shared time
// base; every context of a service anchors its stream at the same NTP instant and time base.
struct MasterSenderReportUpdate {
    std::shared_ptr<const ISenderReportInfo> masterSenderReportInfo;
    std::shared_ptr<const SynchronizationTimeBase> timeBase;
};

}  // namespace media
}  // namespace tavrin
