#pragma once

#include "Sdk/Room/ChannelOptions.h"

#include <memory>
#include <string>

namespace tavrin {
namespace room {

// Collects the fields of channel options; each With operation replaces its field and returns the builder.
class ChannelOptionsBuilder {
public:
    virtual ~ChannelOptionsBuilder() = default;

    virtual ChannelOptionsBuilder& WithName(const std::string& name) = 0;
    // Leading and trailing white space is removed.
    virtual ChannelOptionsBuilder& WithAlias(const std::string& alias) = 0;
    virtual ChannelOptionsBuilder& WithDescription(const std::string& description) = 0;
    // Moves the strings out: build once.
    virtual std::shared_ptr<ChannelOptions> BuildChannelOptions() = 0;
};

}  // namespace room
}  // namespace tavrin
