#pragma once

#include <memory>
#include <string>
#include <utility>

namespace tavrin {
namespace environment {
class ITimeProvider;
class RunTimeInformationProvider;
}  // namespace environment
namespace protocol {
namespace telemetry {

// Puts metric data into the backend's telemetry messages, each naming the environment and the client.
class TelemetryMetricDataProtobufLink {
public:
    TelemetryMetricDataProtobufLink(std::string environmentName, std::string clientDescription, std::string version,
                                    std::shared_ptr<const environment::ITimeProvider> timeProvider,
                                    std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformation)
        : environmentName_(std::move(environmentName)),
          clientDescription_(std::move(clientDescription)),
          version_(std::move(version)),
          timeProvider_(std::move(timeProvider)),
          runTimeInformation_(std::move(runTimeInformation)) {}

    const std::string& GetEnvironmentName() const { return environmentName_; }
    const std::string& GetClientDescription() const { return clientDescription_; }
    const std::string& GetVersion() const { return version_; }

private:
    const std::string environmentName_;
    const std::string clientDescription_;
    const std::string version_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformation_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
