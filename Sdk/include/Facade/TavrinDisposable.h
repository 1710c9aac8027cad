#pragma once

namespace tavrin {
namespace facade {

// What a subscription or registration of the public interface hands back: it lasts as long as this.
class TavrinDisposable {
public:
    virtual ~TavrinDisposable() = default;
};

}  // namespace facade
}  // namespace tavrin
