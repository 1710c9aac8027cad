/*
 * Assembles an unsigned value from single bits that a decoder supplies, the first bit read
 * becoming the highest.
 */
#include "Common/Memory/BitReader.h"

#include "Common/Logging/LogStatement.h"

#include <boost/log/attributes/named_scope.hpp>

namespace tavrin {
namespace memory {

BitReader::BitReader(const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<IBitDecoder>& decoder)
    : logger_(logger), decoder_(decoder) {}

boost::optional<uint32_t> BitReader::TryReadBits(const uint8_t* data, size_t* bitPosition, size_t bitLimit,
                                                 size_t count) const {
    BOOST_LOG_NAMED_SCOPE("BitReader::TryReadBits");
    // Testing count first keeps the subtraction from wrapping. With limit 10 and count 4, position
    // 6 passes and 7 does not.
    if (count > bitLimit || *bitPosition > bitLimit - count) {
        return boost::none;
    }
    if (count == 0) {
        TAVRIN_LOG(logger_, Warn) << "The value of count param must be greater than zero.";
        return 0u;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        const int bit = decoder_->ReadBitOrReturnNegative1(data, bitPosition, bitLimit);
        if (bit < 0) {
            // A decoder that skips bytes can reach the limit inside the field: the field is unreadable.
            return boost::none;
        }
        // Bits 1, 0, 1 build 1, 2, 5. Beyond 32 bits the earliest ones are shifted out.
        value = value << 1 | static_cast<uint32_t>(bit & 1);
    }
    return value;
}

}  // namespace memory
}  // namespace tavrin
