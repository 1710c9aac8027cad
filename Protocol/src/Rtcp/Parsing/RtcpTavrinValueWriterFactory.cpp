/*
 * Picks the writer for the type byte of a value, as the reader factory does for reading. The table
 * is built in the constructor and is only read afterwards, and unknown types share the last
 * writer.
 */
#include "Rtcp/Parsing/RtcpTavrinValueWriterFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Rtcp/Parsing/RtcpTavrinBoolWriter.h"
#include "Rtcp/Parsing/RtcpTavrinDecimalWriter.h"
#include "Rtcp/Parsing/RtcpTavrinSignedIntegerWriter.h"
#include "Rtcp/Parsing/RtcpTavrinStringWriter.h"
#include "Rtcp/Parsing/RtcpTavrinUnknownValueWriter.h"
#include "Rtcp/Parsing/RtcpTavrinUnsignedIntegerWriter.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Positions must match the type numbers and the reader factory's table; otherwise a value would be
// written in one format and read back in another. Index 9 is float and index 10 is double, for
// instance. The unknown-value writer must stay at index kUnknown.
RtcpTavrinValueWriterFactory::RtcpTavrinValueWriterFactory()
    : writers_{std::make_shared<RtcpTavrinBoolWriter>(),
               std::make_shared<RtcpTavrinUnsignedIntegerWriter>(RtcpTavrinValueType::UInt8),
               std::make_shared<RtcpTavrinSignedIntegerWriter>(RtcpTavrinValueType::Int8),
               std::make_shared<RtcpTavrinUnsignedIntegerWriter>(RtcpTavrinValueType::UInt16),
               std::make_shared<RtcpTavrinSignedIntegerWriter>(RtcpTavrinValueType::Int16),
               std::make_shared<RtcpTavrinUnsignedIntegerWriter>(RtcpTavrinValueType::UInt32),
               std::make_shared<RtcpTavrinSignedIntegerWriter>(RtcpTavrinValueType::Int32),
               std::make_shared<RtcpTavrinUnsignedIntegerWriter>(RtcpTavrinValueType::UInt64),
               std::make_shared<RtcpTavrinSignedIntegerWriter>(RtcpTavrinValueType::Int64),
               std::make_shared<RtcpTavrinDecimalWriter>(RtcpTavrinValueType::Float),
               std::make_shared<RtcpTavrinDecimalWriter>(RtcpTavrinValueType::Double),
               std::make_shared<RtcpTavrinStringWriter>(),
               std::make_shared<RtcpTavrinUnknownValueWriter>()} {}

// The returned reference is to the table's own pointer and is valid only while the factory lives;
// copying it keeps the writer alive longer.
const std::shared_ptr<const IRtcpTavrinValueWriter>& RtcpTavrinValueWriterFactory::CreateRtcpTavrinValueWriter(
    unsigned char type) const {
    constexpr size_t kUnknown = 12;
    // The comparison includes 12, so an explicit 12 is warned about like any higher number. Type
    // 200 also gets writers_[12] instead of reading beyond the array.
    if (type >= kUnknown) {
        static const auto logger = std::make_shared<logging::Logger>("RTCP", boost::none, false);
        TAVRIN_LOG_THROTTLED_SITE(logger, Warn, std::chrono::seconds(5))
            << "Unknown RtcpTavrinValueType: [" << unsigned{type} << "]";
        return writers_[kUnknown];
    }
    return writers_[type];
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
