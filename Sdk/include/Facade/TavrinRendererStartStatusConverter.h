#pragma once

#include "Sdk/Facade/TavrinRendererStartStatus.h"

#include "Sdk/Kovra/RendererStartStatus.h"

namespace tavrin {
namespace facade {

// Between TavrinRendererStartStatus and the core's value of the same number; any other number throws TavrinException.
class TavrinRendererStartStatusConverter {
public:
    TavrinRendererStartStatusConverter() = delete;

    static tavrin::kovra::RendererStartStatus fromObjCEnum(TavrinRendererStartStatus value);
    static TavrinRendererStartStatus fromCppEnum(tavrin::kovra::RendererStartStatus value);
};

}  // namespace facade
}  // namespace tavrin
