#pragma once

#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

// Makes the shared switch states of switching groups. Hands out references to itself, so it is owned
// by a shared reference from creation.
class GroupSwitchStateFactory final : public std::enable_shared_from_this<GroupSwitchStateFactory> {};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
