#include "Facade/TavrinMonitorOptionsWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinMonitorOptionsWrapper::TavrinMonitorOptionsWrapper(
    const std::shared_ptr<const express::MonitorOptions>& monitorOptions)
    : wrappedMonitorOptions_(monitorOptions) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedMonitorOptions_, "monitorOptions", Error);
}

}  // namespace facade
}  // namespace tavrin
