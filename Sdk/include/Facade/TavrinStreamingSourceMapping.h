/*
 * Holds two optional texts, a pattern and its replacement, and hands them back as they were set;
 * no matching or checking happens here.
 */
#pragma once

#include "Sdk/Facade/TavrinString.h"

#include <utility>

namespace tavrin {
namespace facade {

// The application's rewrite rule for streaming source locations.
class TavrinStreamingSourceMapping {
public:
    const TavrinString& patternToReplace() const { return patternToReplace_; }
    void setPatternToReplace(TavrinString patternToReplace) { patternToReplace_ = std::move(patternToReplace); }
    const TavrinString& replacement() const { return replacement_; }
    void setReplacement(TavrinString replacement) { replacement_ = std::move(replacement); }

private:
    // Both texts start absent, which callers can tell apart from present but empty.
    TavrinString patternToReplace_;
    TavrinString replacement_;
};

}  // namespace facade
}  // namespace tavrin
