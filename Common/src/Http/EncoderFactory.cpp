#include "Common/Http/EncoderFactory.h"

#include "Http/NullEncodingStrategy.h"
#include "Http/PocoDeflateEncodingStrategy.h"

namespace tavrin {
namespace http {

std::unique_ptr<IEncodingStrategy> EncoderFactory::CreateEncodingStrategy(EncodingType encoding,
                                                                          std::ostream& target) const {
    if (encoding == EncodingType::None) {
        return std::make_unique<NullEncodingStrategy>(target);
    }
    return std::make_unique<PocoDeflateEncodingStrategy>(encoding, target);
}

}  // namespace http
}  // namespace tavrin
