#include "Common/Http/DecoderFactory.h"

#include "Http/NullDecodingStrategy.h"
#include "Http/PocoInflateDecodingStrategy.h"

namespace tavrin {
namespace http {

std::unique_ptr<IDecodingStrategy> DecoderFactory::CreateDecodingStrategy(EncodingType encoding,
                                                                          std::istream& source) const {
    if (encoding == EncodingType::None) {
        return std::make_unique<NullDecodingStrategy>(source);
    }
    return std::make_unique<PocoInflateDecodingStrategy>(encoding, source);
}

}  // namespace http
}  // namespace tavrin
