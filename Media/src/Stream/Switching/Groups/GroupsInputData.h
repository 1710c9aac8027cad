#pragma once

#include "Protocol/Sdp/Sdp.h"
#include "Stream/Switching/Groups/GroupContext.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

// What a groups strategy is made from.
struct GroupsInputData {
    std::shared_ptr<protocol::sdp::Sdp> sdp;
    uint32_t outputSsrc = 0;
    // In any order; a repeated identifier keeps its first group.
    std::vector<std::unique_ptr<const GroupContext>> groupContexts;
    // Absent: 200 ms.
    boost::optional<std::chrono::milliseconds> streamFailureTimeout;
    bool isUsedAsOrigin = false;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
