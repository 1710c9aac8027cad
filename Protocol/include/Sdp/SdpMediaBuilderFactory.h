#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/Sdp/SdpMediaBuilder.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// Makes media-section builders over one disposable factory.
class SdpMediaBuilderFactory {
public:
    explicit SdpMediaBuilderFactory(std::shared_ptr<disposable::DisposableFactory> disposableFactory)
        : disposableFactory_(std::move(disposableFactory)) {}

    std::shared_ptr<SdpMediaBuilder> CreateSdpMediaBuilder() const {
        return std::make_shared<SdpMediaBuilder>(disposableFactory_);
    }
    const std::shared_ptr<disposable::DisposableFactory>& GetDisposableFactory() const { return disposableFactory_; }

private:
    const std::shared_ptr<disposable::DisposableFactory> disposableFactory_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
