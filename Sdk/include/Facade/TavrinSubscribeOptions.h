#pragma once

namespace tavrin {
namespace facade {

// Options of a subscription. Opaque: the application hands it to a factory or another builder.
class TavrinSubscribeOptions {
public:
    virtual ~TavrinSubscribeOptions() = default;
};

}  // namespace facade
}  // namespace tavrin
