#pragma once

#include "Common/Http/IDecodingStrategy.h"

namespace tavrin {
namespace http {

// Reads the body as it arrives.
class NullDecodingStrategy final : public IDecodingStrategy {
public:
    explicit NullDecodingStrategy(std::istream& source) : source_(source) {}

    std::istream& GetInputStream() override { return source_; }

private:
    std::istream& source_;
};

}  // namespace http
}  // namespace tavrin
