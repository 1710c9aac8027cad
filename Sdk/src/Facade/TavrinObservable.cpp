#include "Sdk/Facade/TavrinObservable.h"

#include "Sdk/Facade/TavrinGenericException.h"

namespace tavrin {
namespace facade {

void RefuseBareTavrinObservable() {
    throw TavrinGenericException("TavrinObservable should never be instantiated");
}

}  // namespace facade
}  // namespace tavrin
