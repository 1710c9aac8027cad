#include "Facade/FacadeDelivery.h"

#include "Sdk/Facade/TavrinInvalidArgumentException.h"

#include <string>

namespace tavrin {
namespace facade {

void FacadeDelivery::RefuseNull(const char* prefix, const char* name, const char* reasonName) {
    TAVRIN_LOG(TavrinLogger::getLogger(), Error) << prefix << " " << name << " is null";
    throw TavrinInvalidArgumentException(std::string(reasonName) + " is null");
}

void FacadeDelivery::ReportNullArgument(const char* prefix, const char* name) {
    TAVRIN_LOG(TavrinLogger::getLogger(), Warn) << prefix << " " << name << " is null";
}

}  // namespace facade
}  // namespace tavrin
