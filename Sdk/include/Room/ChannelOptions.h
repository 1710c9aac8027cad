#pragma once

namespace tavrin {
namespace room {

// What an application asks a new channel to be; made by its builder.
class ChannelOptions {
public:
    virtual ~ChannelOptions() = default;
};

}  // namespace room
}  // namespace tavrin
