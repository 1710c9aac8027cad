#pragma once

#include "Common/Http/EncodingType.h"
#include "Common/Http/IEncodingStrategy.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace http {

class EncoderFactory {
public:
    // None passes through; any other value compresses (and fails for a value outside EncodingType).
    std::unique_ptr<IEncodingStrategy> CreateEncodingStrategy(EncodingType encoding, std::ostream& target) const;
};

}  // namespace http
}  // namespace tavrin
