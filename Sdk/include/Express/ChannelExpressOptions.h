#pragma once

namespace tavrin {
namespace express {

// The options of a Channel Express object; built by a ChannelExpressOptionsBuilder.
class ChannelExpressOptions {
public:
    virtual ~ChannelExpressOptions() = default;
};

}  // namespace express
}  // namespace tavrin
