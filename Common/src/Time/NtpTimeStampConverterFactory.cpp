/*
 * Creates converters that remember recently added NTP time stamps; each call returns a new one
 * with an empty history.
 */
#include "Common/Time/NtpTimeStampConverterFactory.h"

#include "Time/NtpTimeStampConverterFromPreviousNtpTimeStamp.h"

namespace tavrin {
namespace time {

std::shared_ptr<INtpTimeStampConverter> NtpTimeStampConverterFactory::CreateNtpTimeStampConverter() {
    return std::make_shared<NtpTimeStampConverterFromPreviousNtpTimeStamp>();
}

}  // namespace time
}  // namespace tavrin
