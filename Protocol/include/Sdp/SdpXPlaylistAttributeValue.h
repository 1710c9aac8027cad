/*
 * Carries the URL of an x-playlist line and overrides the key methods of its base, so that the URL
 * text takes part in telling one line from another.
 */
#pragma once

#include "Common/System/Uri.h"
#include "Protocol/Sdp/SdpGenericSingleAttributeValueBase.h"

#include <boost/container_hash/hash.hpp>

namespace tavrin {
namespace protocol {
namespace sdp {

// A playlist URL of attribute x-playlist; lines with different URLs are different lines.
class SdpXPlaylistAttributeValue final
    : public SdpGenericSingleAttributeValueBase<SdpXPlaylistAttributeValue, system::Uri,
                                                SdpAttributeValueType::kXPlaylist, true, true> {
public:
    using SdpGenericSingleAttributeValueBase::SdpGenericSingleAttributeValueBase;

    // A value of another attribute type makes the pointer cast give null, so the answer is false
    // and nothing is thrown. The texts are compared exactly, so URLs differing only in letter case
    // are different keys.
    bool KeyEquals(const ISdpAttributeValue& other) const override {
        const auto* playlist = dynamic_cast<const SdpXPlaylistAttributeValue*>(&other);
        return playlist != nullptr && playlist->Content().GetText() == Content().GetText();
    }
    // Hashes the same text that KeyEquals compares, which keeps equal keys on equal hashes.
    std::size_t KeyHash() const override {
        const std::string& text = Content().GetText();
        return boost::hash_range(text.begin(), text.end());
    }

    void Print(std::ostream* stream) const override {
        *stream << "SdpXPlaylistAttributeValue[Url=" << Content() << "]";
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
