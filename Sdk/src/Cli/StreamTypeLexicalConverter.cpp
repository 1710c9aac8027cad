#include "Cli/StreamTypeLexicalConverter.h"

#include <boost/algorithm/string/predicate.hpp>

#include <utility>

namespace tavrin {
namespace sdk {
namespace cli {

bool StreamTypeLexicalConverter::TryFromString(const std::string& text, tavrin::room::StreamType* value) {
    static const std::pair<const char*, tavrin::room::StreamType> kTypes[] = {
        {"user", tavrin::room::StreamType::User},
        {"presentation", tavrin::room::StreamType::Presentation},
        {"audio", tavrin::room::StreamType::Audio},
    };
    for (const auto& entry : kTypes) {
        if (boost::algorithm::iequals(text, entry.first)) {
            *value = entry.second;
            return true;
        }
    }
    return false;
}

}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
