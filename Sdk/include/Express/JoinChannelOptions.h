#pragma once

namespace tavrin {
namespace express {

// Built by a JoinChannelOptionsBuilder; read by the Express operations.
class JoinChannelOptions {
public:
    virtual ~JoinChannelOptions() = default;
};

}  // namespace express
}  // namespace tavrin
