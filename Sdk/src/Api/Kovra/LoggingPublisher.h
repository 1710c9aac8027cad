#pragma once

#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"
#include "Sdk/Api/ITransparentDecorator.h"
#include "Sdk/Kovra/Publisher.h"

#include <memory>
#include <ostream>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Writes a record before and after every call of the publisher it wraps, and wraps each callback so that its
// invocations are logged too, with the publisher handed to the application in a new decorator.
class LoggingPublisher : public tavrin::kovra::Publisher,
                         public system::IPrintable,
                         public ITransparentDecorator<tavrin::kovra::Publisher> {
public:
    LoggingPublisher(const std::shared_ptr<tavrin::kovra::Publisher>& inner,
                     const std::shared_ptr<logging::Logger>& logger);

    std::string GetStreamId() const override;
    bool HasEnded() const override;
    void Stop(const std::string& reason) override;
    void SetPublisherEndedCallback(const PublisherEndedCallback& callback) override;
    void SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) override;
    std::unique_ptr<tavrin::common::Disposable> LimitBandwidth(uint64_t bandwidthLimitInBps) override;
    std::shared_ptr<tavrin::common::Observable<tavrin::kovra::PublisherEndedInfo>> GetObservableEndedInfo()
        const override;

    void Print(std::ostream* stream) const override;
    std::shared_ptr<tavrin::kovra::Publisher> GetInner() const override { return inner_; }

private:
    std::shared_ptr<tavrin::kovra::Publisher> inner_;
    std::shared_ptr<logging::Logger> logger_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin

namespace std {

// Prints the innermost publisher beneath any number of logging layers, querying only that one.
std::ostream& operator<<(std::ostream& stream, const std::shared_ptr<tavrin::kovra::Publisher>& publisher);

}  // namespace std
