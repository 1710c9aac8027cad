/*
 * Translates stream-end reasons between text and enumeration. Reading text is a chain of
 * case-insensitive tests in which the first match wins, so the order of the groups is part of the
 * result. Writing is a plain switch that gives one word per reason, so a round trip does not
 * preserve the text: "bye" is read as Ended and written as "ended".
 */
#include "Api/Kovra/StreamEndedReasonHelper.h"

#include "Common/System/Checks.h"

#include <boost/algorithm/string/predicate.hpp>

#include <initializer_list>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace {

using tavrin::kovra::StreamEndedReason;
using Words = std::initializer_list<const char*>;

bool EqualsAny(const std::string& text, Words words) {
    for (const char* word : words) {
        if (boost::algorithm::iequals(text, word)) {
            return true;
        }
    }
    return false;
}

// Prefixes carry no separator of their own, so "terminate" also matches "terminated-by-host".
bool StartsWithAny(const std::string& text, Words words) {
    for (const char* word : words) {
        if (boost::algorithm::istarts_with(text, word)) {
            return true;
        }
    }
    return false;
}

bool EndsWithAny(const std::string& text, Words words) {
    for (const char* word : words) {
        if (boost::algorithm::iends_with(text, word)) {
            return true;
        }
    }
    return false;
}

}  // namespace

StreamEndedReason StreamEndedReasonHelper::FromStringToStreamEndedReason(const std::string& reason) {
    if (reason.empty() || EqualsAny(reason, {"ended", "orphan", "abandoned", "time-expired", "none"})) {
        return StreamEndedReason::Ended;
    }
    // Every Ended word comes before every Failed one: "stopped-error" has ended.
    if (EqualsAny(reason, {"died", "window-beforeunload", "idle-channel", "subscriber-callback", "window-unload",
                           "muted", "change-presenter", "leave-channel", "stop-before-join", "killed in portal", "done",
                           "retry", "close", "replaced"}) ||
        StartsWithAny(reason, {"bye", "terminate", "stopped"}) || EndsWithAny(reason, {"-ended", "-terminated"})) {
        // The suffixes include their hyphen: "track-ended" is Ended through "-ended", while
        // "weekended" matches nothing here and falls through to Custom.
        return StreamEndedReason::Ended;
    }
    if (EqualsAny(reason, {"not-ready", "stalled-audio", "stalled-video", "failed-to-add-media-stream", "error",
                           "failed-to-play", "no data"}) ||
        EndsWithAny(reason, {"-error", "-failed", "-failure", "-timeout"})) {
        // "network-timeout" matches by its suffix. A bare "timeout" has no hyphen and is not a
        // listed word, so it ends up as Custom.
        return StreamEndedReason::Failed;
    }
    // From here on only whole words count: "capacity" is Capacity, but "capacity-reached" is
    // Custom.
    if (EqualsAny(reason, {"censored"})) {
        return StreamEndedReason::Censored;
    }
    if (EqualsAny(reason, {"maintenance"})) {
        return StreamEndedReason::Maintenance;
    }
    // Two words share this reason, and the way back gives "capacity" for both.
    if (EqualsAny(reason, {"capacity", "quota"})) {
        return StreamEndedReason::Capacity;
    }
    if (EqualsAny(reason, {"app-background"})) {
        return StreamEndedReason::AppBackground;
    }
    if (EqualsAny(reason, {"overload"})) {
        return StreamEndedReason::Overload;
    }
    if (EqualsAny(reason, {"kovra-stop"})) {
        return StreamEndedReason::KovraStop;
    }
    return StreamEndedReason::Custom;
}

std::string StreamEndedReasonHelper::FromStreamEndedReasonToString(const tavrin::kovra::StreamEndedReason& reason) {
    using tavrin::kovra::StreamEndedReason;
    switch (reason) {
        case StreamEndedReason::Ended:
            return "ended";
        case StreamEndedReason::Failed:
        case StreamEndedReason::Custom:
            // These two have no single word to return. Read back, the empty text becomes Ended, so
            // neither survives a round trip.
            return std::string();
        case StreamEndedReason::Censored:
            return "censored";
        case StreamEndedReason::Maintenance:
            return "maintenance";
        case StreamEndedReason::Capacity:
            return "capacity";
        case StreamEndedReason::AppBackground:
            return "app-background";
        case StreamEndedReason::Overload:
            return "overload";
        case StreamEndedReason::KovraStop:
            return "kovra-stop";
    }
    // Reached only by a number outside the enumeration, since each case above returns.
    TAVRIN_FAIL("Unknown stream ended reason [" << static_cast<int32_t>(reason) << "]");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
