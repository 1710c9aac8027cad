#include "Sdk/Api/Common/RequestStatusHelper.h"

#include "Common/System/Checks.h"

#include <cctype>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

namespace {

using tavrin::common::RequestStatus;

bool EqualsIgnoringCase(const std::string& word, const char* text) {
    const std::string::size_type length = std::char_traits<char>::length(text);
    if (word.size() != length) {
        return false;
    }
    for (std::string::size_type i = 0; i < length; ++i) {
        if (std::toupper(static_cast<unsigned char>(word[i])) != std::toupper(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

bool EndsWithIgnoringCase(const std::string& word, const char* suffix) {
    const std::string::size_type length = std::char_traits<char>::length(suffix);
    if (word.size() < length) {
        return false;
    }
    const std::string::size_type offset = word.size() - length;
    for (std::string::size_type i = 0; i < length; ++i) {
        if (std::toupper(static_cast<unsigned char>(word[offset + i])) !=
            std::toupper(static_cast<unsigned char>(suffix[i]))) {
            return false;
        }
    }
    return true;
}

template <size_t N>
bool EqualsAnyIgnoringCase(const std::string& word, const char* const (&texts)[N]) {
    for (const char* text : texts) {
        if (EqualsIgnoringCase(word, text)) {
            return true;
        }
    }
    return false;
}

}  // namespace

RequestStatus RequestStatusHelper::FromString(const std::string& status) {
    static const char* const kCapacity[] = {"capacity", "provisioning-busy", "queue-size-exceeded", "time-exceeded"};
    static const char* const kGone[] = {"stream-ended", "not-found",        "origin-stream-ended",
                                        "origin-ended", "origin-not-found", "origin-not-ready"};
    static const char* const kBadRequest[] = {"invalid-stream-id", "invalid-origin-stream-id"};
    static const char* const kFailed[] = {"failed", "unsupported", "error", "federation-failed"};

    if (EqualsIgnoringCase(status, "ok")) {
        return RequestStatus::kOk;
    }
    if (EqualsIgnoringCase(status, "no-stream-playing")) {
        return RequestStatus::kNoStreamPlaying;
    }
    if (EqualsIgnoringCase(status, "unauthorized")) {
        return RequestStatus::kUnauthorized;
    }
    if (EqualsAnyIgnoringCase(status, kCapacity)) {
        return RequestStatus::kCapacity;
    }
    if (EndsWithIgnoringCase(status, "timeout")) {
        return RequestStatus::kTimeout;
    }
    if (EndsWithIgnoringCase(status, "conflict")) {
        return RequestStatus::kConflict;
    }
    if (EqualsIgnoringCase(status, "upgrade-required")) {
        return RequestStatus::kUpgradeRequired;
    }
    if (EqualsIgnoringCase(status, "rate-limited")) {
        return RequestStatus::kRateLimited;
    }
    if (EqualsAnyIgnoringCase(status, kGone)) {
        return RequestStatus::kGone;
    }
    if (EqualsAnyIgnoringCase(status, kBadRequest) || EndsWithIgnoringCase(status, "-required-argument")) {
        return RequestStatus::kBadRequest;
    }
    if (EqualsAnyIgnoringCase(status, kFailed)) {
        return RequestStatus::kFailed;
    }
    if (EndsWithIgnoringCase(status, "-not-ready")) {
        return RequestStatus::kNotReady;
    }
    TAVRIN_DEBUG_ASSERT(
        false, "Unknown request status string [" << status << "] will be translated to RequestStatus::kFailed");
    return RequestStatus::kFailed;
}

RequestStatus RequestStatusHelper::FromFailureString(const std::string& status) {
    const RequestStatus result = FromString(status);
    return result == RequestStatus::kOk ? RequestStatus::kFailed : result;
}

std::string RequestStatusHelper::ToString(const RequestStatus& status) {
    switch (status) {
        case RequestStatus::kOk:
            return "ok";
        case RequestStatus::kNoStreamPlaying:
            return "no-stream-playing";
        case RequestStatus::kBadRequest:
            return "bad-request";
        case RequestStatus::kUnauthorized:
            return "unauthorized";
        case RequestStatus::kConflict:
            return "conflict";
        case RequestStatus::kGone:
            return "gone";
        case RequestStatus::kNotInitialized:
            return "not-initialized";
        case RequestStatus::kNotStarted:
            return "not-started";
        case RequestStatus::kRateLimited:
            return "rate-limited";
        case RequestStatus::kUpgradeRequired:
            return "upgrade-required";
        case RequestStatus::kFailed:
            return "failed";
        case RequestStatus::kCapacity:
            return "capacity";
        case RequestStatus::kTimeout:
            return "timeout";
        case RequestStatus::kNotReady:
            return "not-ready";
    }
    TAVRIN_FAIL("Unknown request status [" << static_cast<int32_t>(status) << "]");
}

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
