/*
 * Collects three settings as plain values, unchecked by the setters, and converts them together
 * into the core's options on request.
 */
#pragma once

#include "Sdk/Facade/TavrinDate.h"

#include "Sdk/Kovra/TimeShiftOptions.h"

namespace tavrin {
namespace facade {

// How a time shift fetches its chunks.
class TavrinTimeShiftOptions {
public:
    bool viewportSizeBasedRenditionSelectionEnabled() const { return viewportSizeBasedRenditionSelectionEnabled_; }
    void setViewportSizeBasedRenditionSelectionEnabled(bool enabled) {
        viewportSizeBasedRenditionSelectionEnabled_ = enabled;
    }
    bool lowerBandwidthWhileSeekingEnabled() const { return lowerBandwidthWhileSeekingEnabled_; }
    void setLowerBandwidthWhileSeekingEnabled(bool enabled) { lowerBandwidthWhileSeekingEnabled_ = enabled; }
    TavrinTimeInterval chunkRetrievalTimeout() const { return chunkRetrievalTimeout_; }
    // Takes seconds, while the core gets whole milliseconds: 1.2345 becomes 1234, and a positive
    // value below 0.001 becomes 0.
    void setChunkRetrievalTimeout(TavrinTimeInterval seconds) { chunkRetrievalTimeout_ = seconds; }

    // The time-out in whole milliseconds, truncated toward zero.
    tavrin::kovra::TimeShiftOptions nativeTimeShiftOptions() const;

private:
    // Both switches start on, so an application that wants either behaviour off must say so.
    bool viewportSizeBasedRenditionSelectionEnabled_ = true;
    bool lowerBandwidthWhileSeekingEnabled_ = true;
    TavrinTimeInterval chunkRetrievalTimeout_ = 0;
};

}  // namespace facade
}  // namespace tavrin
