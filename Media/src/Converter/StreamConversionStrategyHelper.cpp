#include "Media/Converter/StreamConversionStrategyHelper.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <ostream>
#include <sstream>

namespace tavrin {
namespace media {
namespace converter {

namespace {

void PrintElement(std::ostream& stream, const pipeline::MediaProtocol& protocol) {
    stream << protocol;
}
void PrintElement(std::ostream& stream, const uint32_t& payloadType) {
    stream << payloadType;
}

}  // namespace

template <typename T>
bool StreamConversionStrategyHelper::TestIfVectorNonEmptyAndWarnIfNotOneElement(
    const std::vector<T>& values, const char* name, const std::shared_ptr<logging::Logger>& logger) {
    if (values.empty()) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Must have at least one [" << name << "] element (all after the first will be ignored)");
        return false;
    }
    if (values.size() > 1) {
        std::ostringstream elements;
        const char* separator = "";
        for (const auto& value : values) {
            elements << separator;
            PrintElement(elements, value);
            separator = ", ";
        }
        TAVRIN_LOG(logger, Warn) << "Input SDP has [" << values.size() << "] [" << name << "] elements: ["
                                 << elements.str() << "], but all after the first will be ignored";
    }
    return true;
}

template bool StreamConversionStrategyHelper::TestIfVectorNonEmptyAndWarnIfNotOneElement<pipeline::MediaProtocol>(
    const std::vector<pipeline::MediaProtocol>&, const char*, const std::shared_ptr<logging::Logger>&);
template bool
StreamConversionStrategyHelper::TestIfVectorNonEmptyAndWarnIfNotOneElement<protocol::sdp::SdpRtpPayloadType>(
    const std::vector<protocol::sdp::SdpRtpPayloadType>&, const char*, const std::shared_ptr<logging::Logger>&);

}  // namespace converter
}  // namespace media
}  // namespace tavrin
