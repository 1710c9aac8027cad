#pragma once

#include "Media/Stream/Switching/Groups/IGroupSwitchSynchronizerFactory.h"

#include <memory>
#include <string>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace stream {
namespace switching {
namespace groups {
class GroupSwitchStateFactory;

// Makes the synchronizers that switch all streams of a group at once.
class GroupSwitchSynchronizerFactory final : public IGroupSwitchSynchronizerFactory {
public:
    GroupSwitchSynchronizerFactory(
        const std::shared_ptr<observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<media::stream::switching::groups::GroupSwitchStateFactory>& groupSwitchStateFactory,
        const std::shared_ptr<logging::Logger>& logger)
        : observableFactory_(observableFactory), groupSwitchStateFactory_(groupSwitchStateFactory), logger_(logger) {}

    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<media::stream::switching::groups::GroupSwitchStateFactory>& GetGroupSwitchStateFactory()
        const {
        return groupSwitchStateFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    std::shared_ptr<IGroupSwitchSynchronizer> CreateGroupSwitchSynchronizer(
        GroupFailedFunction&& isGroupFailed, const std::string& logPrefix) const override;

private:
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<media::stream::switching::groups::GroupSwitchStateFactory> groupSwitchStateFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
