#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/Sdp/ISdpHasLineValue.h"
#include "Protocol/Sdp/SdpDisposableRegistrations.h"
#include "Protocol/Sdp/SdpHasLineValueBuilder.h"
#include "Protocol/Sdp/SdpLineValueTables.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

class Sdp;

// One media section: its m= line and the lines that follow it, in order, with its index among the
// description's sections and a weak link to the description that holds it. Immutable once built
// apart from its registrations; any thread may read it.
class SdpMedia final : public ISdpHasLineValue {
public:
    // The media line comes first, then the table's lines in ascending line number.
    SdpMedia(uint64_t indexInParentSdp, const std::shared_ptr<SdpMediaLineValue>& mediaLineValue,
             const SdpHasLineValueBuilder::LineContainer& lines,
             const std::shared_ptr<disposable::DisposableFactory>& disposableFactory);
    // The lines with the media line first, as the reader has checked them.
    SdpMedia(uint64_t indexInParentSdp, const std::shared_ptr<SdpMediaLineValue>& mediaLineValue, LineValues lines,
             const std::shared_ptr<disposable::DisposableFactory>& disposableFactory);
    ~SdpMedia() override;

    uint64_t GetIndexInParentSdp() const { return indexInParentSdp_; }
    const std::shared_ptr<SdpMediaLineValue>& GetMediaLineValue() const { return mediaLineValue_; }
    // Empty for a section built on its own, or once the description is gone.
    const std::weak_ptr<Sdp>& GetParentSdp() const { return parentSdp_; }
    // Set once, by the description builder, before the section is shared.
    void SetParentSdp(const std::weak_ptr<Sdp>& parentSdp) { parentSdp_ = parentSdp; }

    // "SdpMedia[" the lines, separated by ", ", "]"
    void Print(std::ostream* stream) const override;
    std::size_t Count(SdpLineValueType type) const override { return tables_.Count(type); }
    bool TryGetLines(SdpLineValueType type, LineValues* lines) const override {
        return tables_.TryGetLines(type, lines);
    }
    bool ContainsAttributeLines(SdpAttributeValueType type) const override {
        return tables_.ContainsAttributeLines(type);
    }
    bool TryGetAttributeLines(SdpAttributeValueType type, AttributeLineValues* lines) const override {
        return tables_.TryGetAttributeLines(type, lines);
    }
    const LineValues& GetLineValues() const override { return tables_.GetLineValues(); }
    const LineValues* FindLines(SdpLineValueType type) const override { return tables_.FindLines(type); }
    const AttributeLineValues* FindAttributeLines(SdpAttributeValueType type) const override {
        return tables_.FindAttributeLines(type);
    }
    LineValues::const_iterator LineValuesBegin() const override { return GetLineValues().begin(); }
    LineValues::const_iterator LineValuesEnd() const override { return GetLineValues().end(); }
    void AddDisposableRegistration(std::unique_ptr<disposable::IDisposable> registration) override;
    void TransferDisposableRegistration(const std::shared_ptr<ISdpHasLineValue>& target) override;

private:
    const uint64_t indexInParentSdp_;
    const std::shared_ptr<disposable::DisposableFactory> disposableFactory_;
    std::weak_ptr<Sdp> parentSdp_;
    const std::shared_ptr<SdpMediaLineValue> mediaLineValue_;
    SdpLineValueTables tables_;
    SdpDisposableRegistrations registrations_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
