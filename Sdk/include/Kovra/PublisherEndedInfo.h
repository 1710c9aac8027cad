#pragma once

#include "Sdk/Kovra/StreamEndedReason.h"

#include <string>

namespace tavrin {
namespace kovra {

// The end of a publication as its ended-info property reports it.
struct PublisherEndedInfo {
    bool hasEnded = false;
    StreamEndedReason reason = StreamEndedReason::Custom;
    // The end-reason text exactly as it was given.
    std::string reasonDescription;
};

inline bool operator==(const PublisherEndedInfo& left, const PublisherEndedInfo& right) {
    return left.hasEnded == right.hasEnded && left.reason == right.reason &&
           left.reasonDescription == right.reasonDescription;
}

inline bool operator!=(const PublisherEndedInfo& left, const PublisherEndedInfo& right) {
    return !(left == right);
}

}  // namespace kovra
}  // namespace tavrin
