#include "Sdk/Facade/TavrinStreamWrapper.h"

#include "Sdk/Facade/TavrinStreamTypeConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinStreamWrapper::TavrinStreamWrapper(const std::shared_ptr<room::Stream>& stream) : wrappedStream_(stream) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedStream_, "stream", Warn);
}

TavrinString TavrinStreamWrapper::getStreamUri() const {
    return TavrinStringHelper::fromUtf8(wrappedStream_->GetStreamUri());
}

TavrinStreamType TavrinStreamWrapper::getStreamType() const {
    return TavrinStreamTypeConverter::fromCppEnum(wrappedStream_->GetStreamType());
}

}  // namespace facade
}  // namespace tavrin
