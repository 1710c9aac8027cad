#include "Cli/StreamSelectionStrategyHelper.h"

#include <boost/algorithm/string/predicate.hpp>

namespace tavrin {
namespace sdk {
namespace cli {

bool StreamSelectionStrategyHelper::TryFromString(const std::string& text,
                                                  tavrin::express::StreamSelectionStrategy* value) {
    if (boost::algorithm::iequals(text, "highavailability")) {
        *value = tavrin::express::StreamSelectionStrategy::HighAvailability;
        return true;
    }
    if (boost::algorithm::iequals(text, "mostrecent")) {
        *value = tavrin::express::StreamSelectionStrategy::MostRecent;
        return true;
    }
    return false;
}

}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
