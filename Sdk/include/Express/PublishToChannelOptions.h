#pragma once

namespace tavrin {
namespace express {

// Built by a PublishToChannelOptionsBuilder; read by ChannelExpress::PublishToChannel.
class PublishToChannelOptions {
public:
    virtual ~PublishToChannelOptions() = default;
};

}  // namespace express
}  // namespace tavrin
