/*
 * Presents a core stream through facade types. Nothing is cached: each getter asks the core stream
 * again and converts or wraps the answer, so results follow the core's current state.
 */
#include "Sdk/Facade/TavrinStreamWrapper.h"

#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Facade/TavrinStreamTypeConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinStreamWrapper::TavrinStreamWrapper(const std::shared_ptr<room::Stream>& stream) : wrappedStream_(stream) {
    // The getters dereference the pointer unchecked and rely on this.
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedStream_, "stream", Warn);
}

TavrinString TavrinStreamWrapper::getStreamUri() const {
    // The result is null when the core's URI is not valid UTF-8.
    return TavrinStringHelper::fromUtf8(wrappedStream_->GetStreamUri());
}

TavrinStreamType TavrinStreamWrapper::getStreamType() const {
    return TavrinStreamTypeConverter::fromCppEnum(wrappedStream_->GetStreamType());
}

std::shared_ptr<TavrinObservableTrackStateWrapper> TavrinStreamWrapper::getObservableAudioState() const {
    // Each call makes a new wrapper, so a caller who needs one observable object must keep the one
    // it received.
    return std::make_shared<TavrinObservableTrackStateWrapper>(wrappedStream_->GetObservableAudioState());
}

std::shared_ptr<TavrinObservableTrackStateWrapper> TavrinStreamWrapper::getObservableVideoState() const {
    return std::make_shared<TavrinObservableTrackStateWrapper>(wrappedStream_->GetObservableVideoState());
}

}  // namespace facade
}  // namespace tavrin
