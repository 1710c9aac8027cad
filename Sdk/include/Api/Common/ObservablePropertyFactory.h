#pragma once

#include "Common/Observable/ObservableFactory.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

// What SDK objects build their observable properties with: the shared observable factory.
class ObservablePropertyFactory {
public:
    explicit ObservablePropertyFactory(std::shared_ptr<observable::ObservableFactory> observableFactory)
        : observableFactory_(std::move(observableFactory)) {}

    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }

private:
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
};

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
