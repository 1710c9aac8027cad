/*
 * Maps an audio channel layout between the public and core enums, in both directions, by a plain
 * cast. Only the numbers 0 and 1 are accepted; both enums have to agree on them, and a third
 * layout needs both bounds raised.
 */
#include "Sdk/Facade/TavrinAudioChannelLayoutConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

#include <sstream>

namespace tavrin {
namespace facade {

tavrin::kovra::AudioChannelLayout TavrinAudioChannelLayoutConverter::fromObjCEnum(TavrinAudioChannelLayout value) {
    if (static_cast<uint64_t>(value) < 2u) {
        return static_cast<tavrin::kovra::AudioChannelLayout>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    // The value is written as a signed 64-bit number, so an input of -1 appears as [-1] and not as
    // its unsigned form.
    message << "Unable to convert Obj-C TavrinAudioChannelLayout [" << static_cast<int64_t>(value) << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

TavrinAudioChannelLayout TavrinAudioChannelLayoutConverter::fromCppEnum(tavrin::kovra::AudioChannelLayout value) {
    if (static_cast<uint32_t>(value) < 2u) {
        return static_cast<TavrinAudioChannelLayout>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    message << "Unable to convert C++ AudioChannelLayout [" << value << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
