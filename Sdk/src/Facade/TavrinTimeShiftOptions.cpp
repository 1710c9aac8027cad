#include "Sdk/Facade/TavrinTimeShiftOptions.h"

#include "Sdk/Facade/TavrinDuration.h"

namespace tavrin {
namespace facade {

tavrin::kovra::TimeShiftOptions TavrinTimeShiftOptions::nativeTimeShiftOptions() const {
    tavrin::kovra::TimeShiftOptions options;
    options.viewportSizeBasedRenditionSelectionEnabled = viewportSizeBasedRenditionSelectionEnabled_;
    options.lowerBandwidthWhileSeekingEnabled = lowerBandwidthWhileSeekingEnabled_;
    options.chunkRetrievalTimeout = TavrinDuration(chunkRetrievalTimeout_).getCppMilliseconds();
    return options;
}

}  // namespace facade
}  // namespace tavrin
