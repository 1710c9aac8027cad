/*
 * Collects lines in order of arrival and lets them be replaced or dropped through chainable calls.
 * lines_ holds the lines under a running number, and attributeLines_ holds the attribute lines
 * again under the same numbers for lookup by attribute type, so an edit has to reach both.
 * AddLineValue and its siblings wrap Add, Remove and Update, and note a failure in error_ instead
 * of stopping the chain.
 */
#include "Protocol/Sdp/SdpHasLineValueBuilder.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

// The bracket these prefixes open is closed by RecordError after the printed line.
constexpr const char* kUnableToAdd = "Unable to add sdp line: [";
constexpr const char* kUnableToRemove = "Unable to remove sdp line: [";
constexpr const char* kUnableToUpdate = "Unable to update sdp line: [";
constexpr const char* kUnableToUpdateOrAdd = "Unable to update or add sdp line: [";

// Gives null for a line of another class, which callers use to skip attributeLines_; otherwise the
// result shares ownership with line.
std::shared_ptr<SdpAttributeLineValue> AsAttributeLine(const std::shared_ptr<ISdpLineValue>& line) {
    return std::dynamic_pointer_cast<SdpAttributeLineValue>(line);
}

}  // namespace

bool SdpHasLineValueBuilder::Add(const std::shared_ptr<ISdpLineValue>& line) {
    // A refused line consumes its number too, so later lines still sort after every line held.
    const uint64_t lineNumber = nextLineNumber_++;
    const bool added = lines_.insert(SdpLineAndEntry(lineNumber, line)).second;
    if (auto attributeLine = AsAttributeLine(line)) {
        attributeLines_.insert(SdpAttributeLineAndEntry(lineNumber, std::move(attributeLine)));
    }
    return added;
}

bool SdpHasLineValueBuilder::Remove(const std::shared_ptr<ISdpLineValue>& line) {
    auto& byLine = lines_.get<ByLine>();
    const auto found = byLine.find(line);
    const bool removed = found != byLine.end();
    if (removed) {
        byLine.erase(found);
    }
    if (AsAttributeLine(line)) {
        auto& attributesByLine = attributeLines_.get<ByLine>();
        const auto attributeFound = attributesByLine.find(line);
        if (attributeFound != attributesByLine.end()) {
            attributesByLine.erase(attributeFound);
        }
    }
    return removed;
}

bool SdpHasLineValueBuilder::Update(const std::shared_ptr<ISdpLineValue>& line) {
    auto& byLine = lines_.get<ByLine>();
    const auto found = byLine.find(line);
    if (found == byLine.end()) {
        return false;
    }
    // Reusing the old number keeps the replacement at the place of the line it replaces.
    byLine.replace(found, SdpLineAndEntry(found->GetLineNumber(), line));
    if (auto attributeLine = AsAttributeLine(line)) {
        auto& attributesByLine = attributeLines_.get<ByLine>();
        const auto attributeFound = attributesByLine.find(line);
        return attributeFound != attributesByLine.end() &&
               attributesByLine.replace(attributeFound,
                                        SdpAttributeLineAndEntry(attributeFound->GetLineNumber(), attributeLine));
    }
    return true;
}

SdpHasLineValueBuilder& SdpHasLineValueBuilder::AddLineValue(const std::shared_ptr<ISdpLineValue>& line) {
    if (!Add(line)) {
        RecordError(kUnableToAdd, line);
    }
    return *this;
}

SdpHasLineValueBuilder& SdpHasLineValueBuilder::WithoutLineValue(const std::shared_ptr<ISdpLineValue>& line) {
    if (!Remove(line)) {
        RecordError(kUnableToRemove, line);
    }
    return *this;
}

SdpHasLineValueBuilder& SdpHasLineValueBuilder::UpdateLineValue(const std::shared_ptr<ISdpLineValue>& line) {
    if (!Update(line)) {
        RecordError(kUnableToUpdate, line);
    }
    return *this;
}

SdpHasLineValueBuilder& SdpHasLineValueBuilder::UpdateOrAddLineValue(const std::shared_ptr<ISdpLineValue>& line) {
    // Add runs just when Update returns false, and an error is recorded when both do.
    if (!Update(line) && !Add(line)) {
        RecordError(kUnableToUpdateOrAdd, line);
    }
    return *this;
}

SdpHasLineValueBuilder& SdpHasLineValueBuilder::TryWithoutAttributeLines(const SdpAttributeValueType& type) {
    auto& byType = attributeLines_.get<ByAttributeType>();
    const auto range = byType.equal_range(type);
    // Having no line of the type is not an error here, unlike a missing line in WithoutLineValue.
    if (range.first == range.second) {
        return *this;
    }
    auto& byLine = lines_.get<ByLine>();
    // lines_ goes first because the entries being walked supply the lines to look up; erasing them
    // from attributeLines_ before this loop would leave its iterators dangling.
    for (auto entry = range.first; entry != range.second; ++entry) {
        const auto found = byLine.find(entry->GetAttributeLineValue());
        if (found != byLine.end()) {
            byLine.erase(found);
        }
    }
    byType.erase(range.first, range.second);
    return *this;
}

bool SdpHasLineValueBuilder::ContainsAttributeLine(SdpAttributeValueType type) const {
    return attributeLines_.get<ByAttributeType>().count(type) != 0;
}

// The range is built from iterators into attributeLines_, so use it before lines of this type are
// removed. On false *range is left as it was.
bool SdpHasLineValueBuilder::TryGetAttributeLines(SdpAttributeValueType type, AttributeLineRange* range) const {
    const auto found = attributeLines_.get<ByAttributeType>().equal_range(type);
    if (found.first == found.second) {
        return false;
    }
    *range = AttributeLineRange(found.first, found.second);
    return true;
}

void SdpHasLineValueBuilder::RecordError(const char* prefix, const std::shared_ptr<ISdpLineValue>& line) {
    // The first failure wins and later ones are dropped, so the message names the line at which
    // the chain first went wrong.
    if (error_) {
        return;
    }
    std::ostringstream message;
    message << prefix;
    line->Print(&message);
    message << "]";
    error_ = message.str();
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
