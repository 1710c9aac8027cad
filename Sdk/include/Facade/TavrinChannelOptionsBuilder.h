#pragma once

#include "Sdk/Facade/TavrinChannelOptions.h"
#include "Sdk/Facade/TavrinString.h"

#include <memory>

namespace tavrin {
namespace facade {

// Configures a channel to create. Every setter returns this builder.
class TavrinChannelOptionsBuilder {
public:
    virtual ~TavrinChannelOptionsBuilder() = default;

    // Texts: absent is "null".
    virtual std::shared_ptr<TavrinChannelOptionsBuilder> withName(const TavrinString& name) = 0;
    virtual std::shared_ptr<TavrinChannelOptionsBuilder> withAlias(const TavrinString& alias) = 0;
    virtual std::shared_ptr<TavrinChannelOptionsBuilder> withDescription(const TavrinString& description) = 0;
    virtual std::shared_ptr<TavrinChannelOptions> buildChannelOptions() = 0;
};

}  // namespace facade
}  // namespace tavrin
