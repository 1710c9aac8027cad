#pragma once

namespace tavrin {
namespace express {

// Built by a SubscribeOptionsBuilder; read by the Express operations.
class SubscribeOptions {
public:
    virtual ~SubscribeOptions() = default;
};

}  // namespace express
}  // namespace tavrin
