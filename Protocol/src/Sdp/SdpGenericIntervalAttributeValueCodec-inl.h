/*
 * Reads and writes an interval with two optional extras that are told apart by position, for
 * whichever value class TValue names. TryRead cuts the text into three fields and fills a fresh
 * Interval, which it then moves into the value. TryWrite puts the same blanks back, so that an
 * absent multiple still holds its place.
 */
#pragma once

#include "Protocol/Sdp/ISdpGenericIntervalAttributeValue.h"
#include "Protocol/Sdp/Interval.h"
#include "Sdp/ISdpAttributeValueCodec.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

#include <chrono>
#include <cstdint>
#include <limits>

namespace tavrin {
namespace protocol {
namespace sdp {

// The codec of the interval attributes (x-playout-delay, x-rtx-timeout, ...): milliseconds, then
// optionally a standard-deviation multiple and a maximum in milliseconds, separated by single
// blanks. A maximum without a multiple leaves the middle field empty ("100  400").
template <typename TValue>
class SdpGenericIntervalAttributeValueCodec final : public ISdpAttributeValueCodec {
public:
    bool TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                 std::shared_ptr<ISdpAttributeValue>* result) const override {
        std::string_view rest = value;
        // "100  400" yields "100", an empty second field and "400"; the empty field is what tells
        // a maximum from a multiple.
        const std::string_view first = SdpParseUtilities::NextField(&rest, ' ');
        const std::string_view second = SdpParseUtilities::NextField(&rest, ' ');
        const std::string_view third = SdpParseUtilities::NextField(&rest, ' ');
        if (!rest.empty()) {
            return false;
        }
        auto interval = MakeSdpValue<Interval>();
        if (!TryReadMilliseconds(first, &interval->interval)) {
            return false;
        }
        if (!second.empty()) {
            double multiple = 0;
            if (!SdpParseUtilities::TryParseDouble(second, &multiple)) {
                return false;
            }
            interval->stdDevMultiple = multiple;
        }
        if (!third.empty()) {
            std::chrono::milliseconds maximum{0};
            if (!TryReadMilliseconds(third, &maximum)) {
                return false;
            }
            interval->maxInterval = maximum;
        } else if (value.size() > first.size() + 1 + second.size()) {
            // "100 2 " has 6 characters against 3 + 1 + 1 = 5, so it is refused, while "100 2" has
            // exactly 5 and passes.
            return false;  // a blank after the multiple with nothing behind it
        }
        *result = MakeSdpValue<TValue>(SdpGenericIntervalAttributeValueContent(std::move(interval)));
        return true;
    }

    bool TryWrite(const ISdpAttributeValue& value, std::string* text) const override {
        const auto* intervalValue = dynamic_cast<const TValue*>(&value);
        if (intervalValue == nullptr) {
            return false;
        }
        const auto content = intervalValue->GetContent();
        const auto& interval = content.GetInterval();
        // The counts are signed but written as unsigned, so -1 would come out as
        // 18446744073709551615; the test runs before anything is appended.
        if (interval == nullptr || interval->interval.count() < 0 ||
            (interval->maxInterval && interval->maxInterval->count() < 0)) {
            return false;
        }
        SdpParseUtilities::AppendUnsigned(static_cast<uint64_t>(interval->interval.count()), text);
        // This blank opens the multiple's place even when just the maximum is set: 100 with
        // maximum 400 gets one blank here and one below, giving "100  400".
        if (interval->stdDevMultiple || interval->maxInterval) {
            text->push_back(' ');
        }
        // A multiple that can't be written ends the call with the count and a blank already in
        // text.
        if (interval->stdDevMultiple && !SdpParseUtilities::TryAppendDouble(*interval->stdDevMultiple, text)) {
            return false;
        }
        if (interval->maxInterval) {
            text->push_back(' ');
            SdpParseUtilities::AppendUnsigned(static_cast<uint64_t>(interval->maxInterval->count()), text);
        }
        return true;
    }

private:
    static bool TryReadMilliseconds(std::string_view text, std::chrono::milliseconds* milliseconds) {
        uint64_t count = 0;
        // The upper limit is the largest int64_t, so the cast below can't turn a large count
        // negative.
        if (!SdpParseUtilities::TryParseUnsigned64(text, std::numeric_limits<int64_t>::max(), &count)) {
            return false;
        }
        *milliseconds = std::chrono::milliseconds(static_cast<int64_t>(count));
        return true;
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
