/*
 * Hands out the device description by const reference, so an implementation must keep that object
 * alive while callers use it.
 */
#pragma once

#include "Common/Environment/IDeviceInfo.h"

namespace tavrin {
namespace environment {

class IDeviceInfoProvider {
public:
    virtual ~IDeviceInfoProvider() = default;

    virtual const IDeviceInfo& GetDeviceInfo() const = 0;
};

}  // namespace environment
}  // namespace tavrin
