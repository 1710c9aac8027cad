#pragma once

#include "Media/NoSignalBehavior.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <string>

namespace tavrin {
namespace media {

// The settings of capture-card sources, as the options gave them. The media object factory only keeps
// them and hands them on.
class DeckLinkMediaSourceOptions final {
public:
    boost::optional<std::string> device;
    boost::optional<bool> doubleDeinterlaceRate;
    boost::optional<uint64_t> frameSkipRatio;
    boost::optional<NoSignalBehavior> noSignalBehavior;
    boost::optional<std::string> noSignalImageFileName;
};

}  // namespace media
}  // namespace tavrin
