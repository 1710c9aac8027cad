#pragma once

#include <memory>

namespace tavrin {
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {

// Derives the payload pipeline parameters of stream subscriptions.
class PayloadPipelineParametersFactory final {
public:
    explicit PayloadPipelineParametersFactory(const std::shared_ptr<observable::ObservableFactory>& observableFactory)
        : observableFactory_(observableFactory) {}

    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }

private:
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
};

}  // namespace media
}  // namespace tavrin
