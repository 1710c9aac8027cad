/*
 * Turns the strategy's success result and two out-parameters into one optional pair of fragment
 * flags.
 */
#include "VpxFragmentAnalyzer.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace video {

void VpxFragmentAnalyzer::Print(std::ostream* stream) const {
    *stream << "VpxFragmentAnalyzer[protocol=" << strategy_->GetMediaProtocol() << "]";
}

boost::optional<IFragmentAnalyzer::FragmentFlags> VpxFragmentAnalyzer::TryReadFragmentFlagsOfUnit(
    const std::shared_ptr<const memory::IBuffer>& data, const pipeline::MediaMarker& marker) const {
    // Read back only on success: a payload the strategy cannot parse yields none, not a pair of
    // false flags.
    bool first = false;
    bool last = false;
    if (!strategy_->TryExtractPayloadDescriptorFirstLastFlags(data, marker, &first, &last)) {
        return boost::none;
    }
    return FragmentFlags(first, last);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
