#include "Api/Express/WildcardTokenGeneratorFactory.h"

#include "Api/Express/WildcardTokenGenerator.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

WildcardTokenGeneratorFactory::WildcardTokenGeneratorFactory(
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const authentication::AdminApi>& adminApi,
    std::shared_ptr<const observable::ObservableFactory> observableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : timerFactory_(timerFactory),
      adminApi_(adminApi),
      observableFactory_(std::move(observableFactory)),
      logger_(logger) {}

std::shared_ptr<WildcardTokenGenerator> WildcardTokenGeneratorFactory::CreateWildcardTokenGenerator(
    const std::chrono::milliseconds& interval, const std::vector<std::string>& capabilities) const {
    return WildcardTokenGenerator::CreateWildcardTokenGenerator(interval, capabilities, timerFactory_, adminApi_,
                                                                observableFactory_, logger_);
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
