#pragma once

#include "Protocol/Sdp/ISdpLineValue.h"
#include "Protocol/Sdp/SdpConnectionLineValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The c= line of a session or section. Every connection line has the same key: a level holds one.
class SdpConnectionLineValue final : public ISdpLineValue {
public:
    explicit SdpConnectionLineValue(SdpConnectionLineValueContent content) : content_(std::move(content)) {}

    const SdpConnectionLineValueContent& GetContent() const { return content_; }

    void Print(std::ostream* stream) const override;
    SdpLineValueType GetType() const override { return SdpLineValueType::kConnectionInformation; }
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpLineValue& other) const override;
    std::size_t KeyHash() const override { return 0; }

private:
    const SdpConnectionLineValueContent content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
