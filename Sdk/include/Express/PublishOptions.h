#pragma once

namespace tavrin {
namespace express {

// Built by a PublishOptionsBuilder; read by the Express operations.
class PublishOptions {
public:
    virtual ~PublishOptions() = default;
};

}  // namespace express
}  // namespace tavrin
