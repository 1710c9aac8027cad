#pragma once

namespace tavrin {
namespace express {

// Built by a PublishRemoteOptionsBuilder; read by the Express operations.
class PublishRemoteOptions {
public:
    virtual ~PublishRemoteOptions() = default;
};

}  // namespace express
}  // namespace tavrin
