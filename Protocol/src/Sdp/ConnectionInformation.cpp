/*
 * Defines the order of connection candidates: credentials first, then endpoint, then component
 * ids. Priority and candidate type are not compared here, so two candidates that differ only in
 * those are equivalent to an ordered container.
 */
#include "Protocol/Sdp/ConnectionInformation.h"

#include <algorithm>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

// Sorted copies make the comparison independent of the iteration order of the set.
std::vector<SdpCandidateAttributeComponentIdType> Ascending(const ConnectionInformation::ComponentIds& ids) {
    std::vector<SdpCandidateAttributeComponentIdType> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Null endpoints order first; the parser never makes one.
bool EndpointsDiffer(const std::shared_ptr<network::IEndpoint>& left, const std::shared_ptr<network::IEndpoint>& right,
                     bool* less) {
    // Two nulls count as equal, and the comparison moves on to the component ids.
    if (!left || !right) {
        *less = !left && right;
        return !left != !right;
    }
    if (*left == *right) {
        return false;
    }
    *less = *left < *right;
    return true;
}

}  // namespace

bool ConnectionInformation::operator<(const ConnectionInformation& other) const {
    if (credentials_ != other.credentials_) {
        return credentials_ < other.credentials_;
    }
    bool endpointLess = false;
    if (EndpointsDiffer(endpoint_, other.endpoint_, &endpointLess)) {
        return endpointLess;
    }
    // Sizes must match from here on, as the loop below uses one index for both lists.
    if (componentIds_.size() != other.componentIds_.size()) {
        return componentIds_.size() < other.componentIds_.size();
    }
    if (componentIds_.size() == 1) {
        return *componentIds_.begin() < *other.componentIds_.begin();
    }
    const auto mine = Ascending(componentIds_);
    const auto theirs = Ascending(other.componentIds_);
    // Searches from the highest id down for one the other side lacks. For {1, 3} against {2, 3}, 3
    // is shared, then 1 is missing and 1 < 2 gives true. Equal or empty sets fall through to
    // false.
    for (size_t position = mine.size(); position-- > 0;) {
        if (other.componentIds_.count(mine[position]) == 0) {
            return mine[position] < theirs[position];
        }
    }
    return false;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
