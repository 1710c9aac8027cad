#pragma once

namespace tavrin {
namespace express {

// Built by a SubscribeToMemberStreamOptionsBuilder; read by the Express operations.
class SubscribeToMemberStreamOptions {
public:
    virtual ~SubscribeToMemberStreamOptions() = default;
};

}  // namespace express
}  // namespace tavrin
