#pragma once

#include <boost/optional.hpp>

#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

class KovraStreamUri;

// The subscriber's side of wildcard tokens.
class WildcardStreamTokenHelper final {
public:
    // The token of the stream URI that fits a subscription of these capabilities: none for two or more
    // capabilities, for one the SDK has no token kind for, or when the URI carries no such token.
    static boost::optional<std::string> TrySelectToken(const std::vector<std::string>& capabilities,
                                                       const KovraStreamUri& streamUri);
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
