#pragma once

#include "Common/Environment/ITimeProvider.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

class IGroupSwitchSynchronizer;
struct GroupContextInternal;

// Makes the synchronizers that carry a groups strategy's switches out on its payloads.
class IGroupSwitchSynchronizerFactory {
public:
    using GroupFailedFunction =
        std::function<bool(const environment::ITimeProvider::SteadyClockTimePoint&, const GroupContextInternal&)>;

    virtual ~IGroupSwitchSynchronizerFactory() = default;

    virtual std::shared_ptr<IGroupSwitchSynchronizer> CreateGroupSwitchSynchronizer(
        GroupFailedFunction&& isGroupFailed, const std::string& logPrefix) const = 0;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
