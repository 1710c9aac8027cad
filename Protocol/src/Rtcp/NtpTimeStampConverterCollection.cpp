/*
 * Keeps one time stamp converter for each SSRC, either created on demand or supplied by the
 * caller, and looks it up by SSRC. The map has no lock; each method asserts that it runs on the
 * same thread.
 */
#include "Protocol/Rtcp/NtpTimeStampConverterCollection.h"

#include "Common/System/Checks.h"
#include "Common/Time/NtpTimeStampConverterFactory.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

void NtpTimeStampConverterCollection::AddNtpTimeStampConverterIfNeeded(const rtp::parsing::RtpSsrc& ssrc) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "AddNtpTimeStampConverterIfNeeded");
    // The index operator inserts an empty entry for a new SSRC, which the test below then fills. A
    // converter already present stays.
    auto& entry = converters_[ssrc.GetValue()];
    if (!entry) {
        entry = time::NtpTimeStampConverterFactory::CreateNtpTimeStampConverter();
    }
}

std::shared_ptr<time::INtpTimeStampConverter> NtpTimeStampConverterCollection::AddNtpTimeStampConverterIfNeeded(
    const rtp::parsing::RtpSsrc& ssrc, const std::shared_ptr<time::INtpTimeStampConverter>& converter) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "AddNtpTimeStampConverterIfNeeded");
    // An existing entry wins: if the SSRC already has converter A, adding B returns A. Callers
    // should go on with the returned converter.
    const auto inserted = converters_.emplace(ssrc.GetValue(), converter);
    TAVRIN_DEBUG_ASSERT(inserted.second,
                        "AddNtpTimeStampConverterIfNeeded shouldn't be called with a converter if there is already "
                        "an entry for the media type ["
                            << ssrc.GetValue() << "]");
    return inserted.first->second;
}

bool NtpTimeStampConverterCollection::TryGetNtpTimeStampConverter(
    const rtp::parsing::RtpSsrc& ssrc, std::shared_ptr<const time::INtpTimeStampConverter>* converter) const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "TryGetNtpTimeStampConverter");
    const auto found = converters_.find(ssrc.GetValue());
    // Uses find, so a failed lookup adds no empty entry, and *converter stays untouched.
    if (found == converters_.end()) {
        return false;
    }
    *converter = found->second;
    return true;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
