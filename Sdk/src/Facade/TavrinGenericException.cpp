/*
 * Builds the exception by passing kName and the moved reason to TavrinNsException.
 */
#include "Sdk/Facade/TavrinGenericException.h"

#include <utility>

namespace tavrin {
namespace facade {

TavrinGenericException::TavrinGenericException(std::string reason) : TavrinNsException(kName, std::move(reason)) {}

}  // namespace facade
}  // namespace tavrin
