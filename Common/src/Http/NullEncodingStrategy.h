#pragma once

#include "Common/Http/IEncodingStrategy.h"

namespace tavrin {
namespace http {

// Passes the body through unchanged.
class NullEncodingStrategy final : public IEncodingStrategy {
public:
    explicit NullEncodingStrategy(std::ostream& target) : target_(target) {}

    std::ostream& GetOutputStream() override { return target_; }

private:
    std::ostream& target_;
};

}  // namespace http
}  // namespace tavrin
