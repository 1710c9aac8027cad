#pragma once

#include "Sdk/Facade/TavrinVideoRenderDeviceType.h"

#include "Sdk/Kovra/VideoRenderDeviceType.h"

namespace tavrin {
namespace facade {

// Between TavrinVideoRenderDeviceType and the core's value of the same number; any other number throws TavrinException.
class TavrinVideoRenderDeviceTypeConverter {
public:
    TavrinVideoRenderDeviceTypeConverter() = delete;

    static tavrin::kovra::VideoRenderDeviceType fromObjCEnum(TavrinVideoRenderDeviceType value);
    static TavrinVideoRenderDeviceType fromCppEnum(tavrin::kovra::VideoRenderDeviceType value);
};

}  // namespace facade
}  // namespace tavrin
