#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace sdk {
namespace api {
namespace authentication {
class AdminApi;
}  // namespace authentication
namespace express {

class WildcardTokenGenerator;

// What every wildcard token generator of a Room Express object runs on: the "Timer" server, the admin client
// that issues the tokens, the observable factory and the Express logger.
class WildcardTokenGeneratorFactory {
public:
    WildcardTokenGeneratorFactory(const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                  const std::shared_ptr<const authentication::AdminApi>& adminApi,
                                  std::shared_ptr<const observable::ObservableFactory> observableFactory,
                                  const std::shared_ptr<logging::Logger>& logger);

    // A stopped generator for a stream published with these capabilities, renewing every interval.
    std::shared_ptr<WildcardTokenGenerator> CreateWildcardTokenGenerator(
        const std::chrono::milliseconds& interval, const std::vector<std::string>& capabilities) const;

    const std::shared_ptr<network::ITimerFactory>& GetTimerFactory() const { return timerFactory_; }
    const std::shared_ptr<const authentication::AdminApi>& GetAdminApi() const { return adminApi_; }
    const std::shared_ptr<const observable::ObservableFactory>& GetObservableFactory() const {
        return observableFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const authentication::AdminApi> adminApi_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
