#pragma once

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

// Makes the synchronizers that switch all streams of a group at once.
class IGroupSwitchSynchronizerFactory {
public:
    virtual ~IGroupSwitchSynchronizerFactory() = default;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
