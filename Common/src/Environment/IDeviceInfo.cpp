/*
 * Prints a device as one line of labelled fields, with each value taken from a getter of the
 * device.
 */
#include "Common/Environment/IDeviceInfo.h"

namespace tavrin {
namespace environment {

void IDeviceInfo::Print(std::ostream* stream) const {
    *stream << "IDeviceInfo[Manufacturer=" << GetManufacturer() << ", Model=" << GetModel()
            << ", OS=" << GetOperatingSystem() << ", OSVersion=" << GetOperatingSystemVersion() << ", ID=" << GetId()
            << "]";
}

}  // namespace environment
}  // namespace tavrin
