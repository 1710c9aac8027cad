#pragma once

#include "Sdk/Facade/TavrinMediaTrackOptions.h"
#include "Sdk/Facade/TavrinUserMediaOptions.h"

#include "Sdk/Kovra/MediaTrackOptions.h"
#include "Sdk/Kovra/UserMediaOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// The core's track options of the application's.
class TavrinMediaTrackOptionsConverter {
public:
    TavrinMediaTrackOptionsConverter() = delete;

    // Absent options give a disabled track without constraints; an absent constraint is skipped with a
    // warning. Throws TavrinException for a capability outside its enumeration.
    static tavrin::kovra::MediaTrackOptions fromObjC(const std::shared_ptr<TavrinMediaTrackOptions>& options);

    // The audio track, then the video track.
    static tavrin::kovra::UserMediaOptions fromObjCUserMediaOptions(const TavrinUserMediaOptions& options);
};

}  // namespace facade
}  // namespace tavrin
