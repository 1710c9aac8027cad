#pragma once

#include "Common/Http/EncodingType.h"
#include "Common/Http/IDecodingStrategy.h"

#include <istream>
#include <memory>

namespace tavrin {
namespace http {

class DecoderFactory {
public:
    // None passes through; any other value decompresses (and fails for a value outside EncodingType).
    std::unique_ptr<IDecodingStrategy> CreateDecodingStrategy(EncodingType encoding, std::istream& source) const;
};

}  // namespace http
}  // namespace tavrin
