#include "Sdk/Facade/TavrinObservableHelper.h"

#include "Sdk/Facade/TavrinStringHelper.h"

namespace tavrin {
namespace facade {

std::vector<std::string> TavrinObservableHelper::convertStringsToNsArray(const std::vector<std::string>* strings) {
    return TavrinStringHelper::fromCppVector(strings);
}

}  // namespace facade
}  // namespace tavrin
