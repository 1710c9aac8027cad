/*
 * Hands out description builders that share the one DisposableFactory given at construction; each
 * call to CreateSdpBuilder makes a new builder, so no lines, sections or recorded errors pass from
 * one description to the next.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/Sdp/SdpBuilder.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// Makes description builders over one disposable factory.
class SdpBuilderFactory {
public:
    explicit SdpBuilderFactory(std::shared_ptr<disposable::DisposableFactory> disposableFactory)
        : disposableFactory_(std::move(disposableFactory)) {}

    // The caller becomes the sole owner; the factory keeps no pointer to it.
    std::shared_ptr<SdpBuilder> CreateSdpBuilder() const { return std::make_shared<SdpBuilder>(disposableFactory_); }
    const std::shared_ptr<disposable::DisposableFactory>& GetDisposableFactory() const { return disposableFactory_; }

private:
    const std::shared_ptr<disposable::DisposableFactory> disposableFactory_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
