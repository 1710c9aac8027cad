#pragma once

#include "Common/Threading/ThreadAsserter.h"
#include "Common/Time/INtpTimeStampConverter.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The sender-report NTP converter of every stream (by SSRC) of a connection. Entries are only added.
// Used from one thread, the first that calls it.
class NtpTimeStampConverterCollection {
public:
    NtpTimeStampConverterCollection() { converters_.max_load_factor(1.0f); }

    // Makes sure the SSRC has a converter.
    void AddNtpTimeStampConverterIfNeeded(const rtp::parsing::RtpSsrc& ssrc);

    // Registers the converter for a new SSRC; for a known one the entry stays (a fault, reported).
    // Returns the SSRC's converter afterwards.
    std::shared_ptr<time::INtpTimeStampConverter> AddNtpTimeStampConverterIfNeeded(
        const rtp::parsing::RtpSsrc& ssrc, const std::shared_ptr<time::INtpTimeStampConverter>& converter);

    // *converter untouched when the SSRC has none.
    bool TryGetNtpTimeStampConverter(const rtp::parsing::RtpSsrc& ssrc,
                                     std::shared_ptr<const time::INtpTimeStampConverter>* converter) const;

private:
    threading::ThreadAsserter threadAsserter_;
    std::unordered_map<uint32_t, std::shared_ptr<time::INtpTimeStampConverter>> converters_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
