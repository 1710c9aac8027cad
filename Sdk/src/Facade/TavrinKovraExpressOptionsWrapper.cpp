/*
 * Takes shared ownership of the core's read-only options and checks the stored pointer at once, so
 * that a constructed wrapper holds non-null options.
 */
#include "Facade/TavrinKovraExpressOptionsWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinKovraExpressOptionsWrapper::TavrinKovraExpressOptionsWrapper(
    const std::shared_ptr<const express::KovraExpressOptions>& kovraExpressOptions)
    : wrappedKovraExpressOptions_(kovraExpressOptions) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedKovraExpressOptions_, "kovraExpressOptions", Error);
}

}  // namespace facade
}  // namespace tavrin
