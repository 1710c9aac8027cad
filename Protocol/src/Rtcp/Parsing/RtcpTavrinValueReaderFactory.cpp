/*
 * Picks the reader for the type byte of a value. The constructor fills a table once, and a lookup
 * uses the type as the index, with a shared fallback for unknown types. Lookups change nothing in
 * the table.
 */
#include "Rtcp/Parsing/RtcpTavrinValueReaderFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Rtcp/Parsing/RtcpTavrinBoolReader.h"
#include "Rtcp/Parsing/RtcpTavrinDecimalReader.h"
#include "Rtcp/Parsing/RtcpTavrinSignedIntegerReader.h"
#include "Rtcp/Parsing/RtcpTavrinStringReader.h"
#include "Rtcp/Parsing/RtcpTavrinUnknownValueReader.h"
#include "Rtcp/Parsing/RtcpTavrinUnsignedIntegerReader.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The order is the mapping: each reader must stand at the index equal to its type number, for
// example UInt16 at 3 and string at 11. A new type placed before the last entry moves the
// unknown-value reader, so kUnknown and the array size must change with it.
RtcpTavrinValueReaderFactory::RtcpTavrinValueReaderFactory()
    : readers_{std::make_shared<RtcpTavrinBoolReader>(),
               std::make_shared<RtcpTavrinUnsignedIntegerReader>(RtcpTavrinValueType::UInt8),
               std::make_shared<RtcpTavrinSignedIntegerReader>(RtcpTavrinValueType::Int8),
               std::make_shared<RtcpTavrinUnsignedIntegerReader>(RtcpTavrinValueType::UInt16),
               std::make_shared<RtcpTavrinSignedIntegerReader>(RtcpTavrinValueType::Int16),
               std::make_shared<RtcpTavrinUnsignedIntegerReader>(RtcpTavrinValueType::UInt32),
               std::make_shared<RtcpTavrinSignedIntegerReader>(RtcpTavrinValueType::Int32),
               std::make_shared<RtcpTavrinUnsignedIntegerReader>(RtcpTavrinValueType::UInt64),
               std::make_shared<RtcpTavrinSignedIntegerReader>(RtcpTavrinValueType::Int64),
               std::make_shared<RtcpTavrinDecimalReader>(RtcpTavrinValueType::Float),
               std::make_shared<RtcpTavrinDecimalReader>(RtcpTavrinValueType::Double),
               std::make_shared<RtcpTavrinStringReader>(),
               std::make_shared<RtcpTavrinUnknownValueReader>()} {}

// The reference points into readers_, so it must not outlive the factory unless the caller copies
// the shared pointer.
const std::shared_ptr<const IRtcpTavrinValueReader>& RtcpTavrinValueReaderFactory::CreateRtcpTavrinValueReader(
    unsigned char type) const {
    constexpr size_t kUnknown = 12;
    // Without this branch, type 13 would index past the end of the 13 elements. Type 12 would
    // reach the same reader by plain indexing, but takes this path so that it is logged.
    if (type >= kUnknown) {
        static const auto logger = std::make_shared<logging::Logger>("RTCP", boost::none, false);
        TAVRIN_LOG_THROTTLED_SITE(logger, Warn, std::chrono::seconds(5))
            << "Unknown RtcpTavrinValueType: [" << unsigned{type} << "]";
        return readers_[kUnknown];
    }
    return readers_[type];
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
