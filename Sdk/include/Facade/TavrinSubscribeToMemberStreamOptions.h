#pragma once

namespace tavrin {
namespace facade {

// Options of subscribing to a member's stream. Opaque: the application hands it to a factory or another builder.
class TavrinSubscribeToMemberStreamOptions {
public:
    virtual ~TavrinSubscribeToMemberStreamOptions() = default;
};

}  // namespace facade
}  // namespace tavrin
