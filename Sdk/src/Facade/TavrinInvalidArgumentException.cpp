/*
 * Builds the exception by passing kName and the moved reason to the TavrinNsException base.
 */
#include "Sdk/Facade/TavrinInvalidArgumentException.h"

#include <utility>

namespace tavrin {
namespace facade {

TavrinInvalidArgumentException::TavrinInvalidArgumentException(std::string reason)
    : TavrinNsException(kName, std::move(reason)) {}

}  // namespace facade
}  // namespace tavrin
