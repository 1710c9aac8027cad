#pragma once

#include "Common/Time/INtpTimeStampConverter.h"

#include <memory>

namespace tavrin {
namespace time {

// Makes the converters of sender-report NTP time stamps for the modules above.
class NtpTimeStampConverterFactory {
public:
    // An empty converter that keeps the last 20 pairs of NTP and local time.
    static std::shared_ptr<INtpTimeStampConverter> CreateNtpTimeStampConverter();
};

}  // namespace time
}  // namespace tavrin
