/*
 * Converts the leaky bucket attribute between its text and an optional interval in milliseconds
 * with an optional count behind it. The parts are told apart by position alone: "100 5" is 100 ms
 * and a count of 5, "100" has no count, and empty text has neither.
 */
#include "Sdp/SdpXLeakyBucketAttributeValueCodec.h"

#include "Protocol/Sdp/SdpXLeakyBucketAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

#include <limits>

namespace tavrin {
namespace protocol {
namespace sdp {

bool SdpXLeakyBucketAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                                 std::shared_ptr<ISdpAttributeValue>* result) const {
    boost::optional<std::chrono::milliseconds> interval;
    bool hasCount = false;
    uint64_t emissions = 0;
    if (!value.empty()) {
        std::string_view rest = value;
        const std::string_view intervalText = SdpParseUtilities::NextField(&rest, ' ');
        uint64_t milliseconds = 0;
        // The limit keeps the number within int64_t, so the cast below cannot turn it negative.
        if (!SdpParseUtilities::TryParseUnsigned64(intervalText, std::numeric_limits<int64_t>::max(), &milliseconds)) {
            TAVRIN_SDP_PARSE_REPORT() << "Failed to parse forcedEmissionInterval [" << value << "]";
            return false;
        }
        interval = std::chrono::milliseconds(static_cast<int64_t>(milliseconds));
        // A shorter first field means that a blank followed it. "100 " therefore goes on to the
        // count parser with empty text instead of passing as an interval without a count.
        if (intervalText.size() < value.size()) {
            if (!SdpParseUtilities::TryParseUnsigned(rest, &emissions)) {
                TAVRIN_SDP_PARSE_REPORT() << "Failed to parse forcedEmissionCount [" << value << "]";
                return false;
            }
            hasCount = true;
        }
    }
    *result = MakeSdpValue<SdpXLeakyBucketAttributeValue>(
        interval, hasCount ? boost::optional<uint64_t>(emissions) : boost::optional<uint64_t>());
    return true;
}

bool SdpXLeakyBucketAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* bucket = dynamic_cast<const SdpXLeakyBucketAttributeValue*>(&value);
    // A count alone would read back as an interval.
    if (bucket == nullptr || (bucket->GetForcedEmissionCount() && !bucket->GetForcedEmissionInterval()) ||
        (bucket->GetForcedEmissionInterval() && bucket->GetForcedEmissionInterval()->count() < 0)) {
        return false;
    }
    // With neither part set nothing is appended, and the empty text reads back as the same value.
    // The test above has ruled out negative intervals, which this cast would turn into huge
    // numbers.
    if (bucket->GetForcedEmissionInterval()) {
        SdpParseUtilities::AppendUnsigned(static_cast<uint64_t>(bucket->GetForcedEmissionInterval()->count()), text);
    }
    if (bucket->GetForcedEmissionCount()) {
        text->push_back(' ');
        SdpParseUtilities::AppendUnsigned(*bucket->GetForcedEmissionCount(), text);
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
