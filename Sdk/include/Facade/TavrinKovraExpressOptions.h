#pragma once

namespace tavrin {
namespace facade {

// Options of the session Express object. Opaque: the application hands it to a factory or another builder.
class TavrinKovraExpressOptions {
public:
    virtual ~TavrinKovraExpressOptions() = default;
};

}  // namespace facade
}  // namespace tavrin
