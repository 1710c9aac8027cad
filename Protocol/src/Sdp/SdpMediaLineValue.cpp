/*
 * Gives a parsed media line its identity, its orders and its debug text. Media and port form the
 * key, on which KeyEquals, KeyLess and KeyHash rest, while IsLess goes on through the remaining
 * fields to order whole values. Both orders compare through helpers that return -1, 0 or 1. A
 * value of another line type is neither equal to nor less than this one.
 */
#include "Protocol/Sdp/SdpMediaLineValue.h"

#include "Sdp/SdpHashing.h"
#include "Sdp/SdpPrinting.h"

#include <algorithm>
#include <type_traits>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

// -1, 0 or 1 for a string enumeration: known values by number and before unknown ones, unknown
// ones by their text, so that the orders stay strict weak orders.
template <typename TStringEnum>
int CompareStringEnums(const TStringEnum& a, const TStringEnum& b) {
    if (a.IsUnknown() != b.IsUnknown()) {
        return a.IsUnknown() ? 1 : -1;
    }
    if (a.IsUnknown()) {
        const int compared = a.GetText().compare(b.GetText());
        return compared < 0 ? -1 : (compared > 0 ? 1 : 0);
    }
    using Underlying = std::underlying_type_t<typename TStringEnum::EnumType>;
    const auto x = static_cast<Underlying>(a.GetValue());
    const auto y = static_cast<Underlying>(b.GetValue());
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Needs only operator<, so it also serves the optional port count: a line without one comes before
// a line with one.
template <typename T>
int CompareNumbers(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

SdpMediaLineValue::SdpMediaLineValue(const SdpMediaLineValueContent& content)
    : content_(content), mediaType_(content_.Media.GetValue()) {}

// mediaType_ reads content_, not the parameter, which has been moved from by then; content_ must
// therefore stay declared before mediaType_.
SdpMediaLineValue::SdpMediaLineValue(SdpMediaLineValueContent&& content)
    : content_(std::move(content)), mediaType_(content_.Media.GetValue()) {}

void SdpMediaLineValue::Print(std::ostream* stream) const {
    *stream << "SdpMediaLineValue[Media[" << content_.Media.GetText() << "], Port[" << content_.Port
            << "], NumberOfPorts[";
    PrintOptional(*stream, content_.NumberOfPorts) << "], Protocol[" << content_.Protocol.GetText() << "], Formats[";
    if (content_.FormatText) {
        *stream << *content_.FormatText;
    }
    const char* separator = "";
    for (const SdpRtpPayloadType payloadType : content_.Formats.GetList()) {
        *stream << separator << payloadType;
        separator = ", ";
    }
    *stream << "]]";
}

bool SdpMediaLineValue::KeyEquals(const ISdpLineValue& other) const {
    const auto* line = dynamic_cast<const SdpMediaLineValue*>(&other);
    return line != nullptr && content_.Media == line->content_.Media && content_.Port == line->content_.Port;
}

bool SdpMediaLineValue::KeyLess(const ISdpLineValue& other) const {
    const auto* line = dynamic_cast<const SdpMediaLineValue*>(&other);
    if (line == nullptr) {
        return false;
    }
    const int media = CompareStringEnums(content_.Media, line->content_.Media);
    return media != 0 ? media < 0 : content_.Port < line->content_.Port;
}

bool SdpMediaLineValue::IsLess(const ISdpLineValue& other) const {
    const auto* line = dynamic_cast<const SdpMediaLineValue*>(&other);
    if (line == nullptr) {
        return false;
    }
    const auto& theirs = line->content_;
    // Most significant field first: media and port lead, so lines of one key stay together in this
    // order. The format count comes before the formats themselves, so "97" sorts before "96 97".
    const int compared[] = {
        CompareStringEnums(content_.Media, theirs.Media),
        CompareNumbers(content_.Port, theirs.Port),
        CompareNumbers(content_.NumberOfPorts, theirs.NumberOfPorts),
        CompareStringEnums(content_.Protocol, theirs.Protocol),
        CompareNumbers(content_.Formats.GetSet().size(), theirs.Formats.GetSet().size()),
    };
    for (const int result : compared) {
        if (result != 0) {
            return result < 0;
        }
    }
    const auto& mine = content_.Formats.GetList();
    const auto& others = theirs.Formats.GetList();
    if (mine != others) {
        return std::lexicographical_compare(mine.begin(), mine.end(), others.begin(), others.end());
    }
    // Reached only with equal payload lists, such as two empty ones, where the kept text can still
    // differ.
    return content_.FormatText < theirs.FormatText;
}

// Mixes the same two fields that KeyEquals compares; hashing a further one could give equal keys
// different hashes.
std::size_t SdpMediaLineValue::KeyHash() const {
    std::size_t seed = 0;
    boost::hash_combine(seed, content_.Media.Hash());
    boost::hash_combine(seed, content_.Port.GetValue());
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
