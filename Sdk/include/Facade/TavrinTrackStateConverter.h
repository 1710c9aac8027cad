#pragma once

#include "Sdk/Facade/TavrinTrackState.h"

#include "Sdk/Room/TrackState.h"

namespace tavrin {
namespace facade {

// Between TavrinTrackState and the core's value of the same number; any other number throws TavrinException.
class TavrinTrackStateConverter {
public:
    TavrinTrackStateConverter() = delete;

    static tavrin::room::TrackState fromObjCEnum(TavrinTrackState value);
    static TavrinTrackState fromCppEnum(tavrin::room::TrackState value);
};

}  // namespace facade
}  // namespace tavrin
