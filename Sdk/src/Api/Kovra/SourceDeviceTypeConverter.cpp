/*
 * Translates the pipeline's source device type into the public one, value by value, and fails on a
 * value that has no public counterpart.
 */
#include "Sdk/Api/Kovra/SourceDeviceTypeConverter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

tavrin::kovra::SourceDeviceType SourceDeviceTypeConverter::ConvertInternalSourceDeviceTypeToKovra(
    const pipeline::SourceDeviceType& type) {
    using Public = tavrin::kovra::SourceDeviceType;
    switch (type) {
        case pipeline::SourceDeviceType::kNull:
            return Public::Null;
        case pipeline::SourceDeviceType::kPhysical:
            return Public::Physical;
        case pipeline::SourceDeviceType::kSystemOutput:
            return Public::SystemOutput;
        case pipeline::SourceDeviceType::kSynthetic:
            return Public::Synthetic;
        case pipeline::SourceDeviceType::kUri:
            return Public::Uri;
        case pipeline::SourceDeviceType::kMpegTsSocket:
            return Public::MpegTsSocket;
        case pipeline::SourceDeviceType::kDeckLink:
            return Public::DeckLink;
        // Leaves the switch instead of returning, so it reaches the failure below together with a
        // number outside the enumeration. There is no default label: compilers that check switches
        // over enumerations can then point out a new enumerator that was not given a case here.
        case pipeline::SourceDeviceType::kUndefined:
            break;
    }
    TAVRIN_FAIL("Unable to map pipeline::SourceDeviceType value [" << type
                                                                   << "] to kovra"
                                                                      "::SourceDeviceType");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
