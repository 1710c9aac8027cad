#pragma once

namespace tavrin {
namespace express {

// The options of a session Express object; built by a KovraExpressOptionsBuilder.
class KovraExpressOptions {
public:
    virtual ~KovraExpressOptions() = default;
};

}  // namespace express
}  // namespace tavrin
