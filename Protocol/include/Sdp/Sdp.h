#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/Sdp/ISdpHasLineValue.h"
#include "Protocol/Sdp/SdpDisposableRegistrations.h"
#include "Protocol/Sdp/SdpHasLineValueBuilder.h"
#include "Protocol/Sdp/SdpLineValueTables.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <map>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// One session description: its session-level lines in order, lookups over them by letter and by
// attribute type, and its media sections in index order. Made only by SdpBuilder and read-only
// afterwards apart from its registrations, so any thread may query it without locks.
class Sdp final : public ISdpHasLineValue {
public:
    using SdpMedias = std::vector<std::shared_ptr<SdpMedia>>;

    Sdp(const SdpHasLineValueBuilder::LineContainer& lines,
        const std::map<unsigned int, std::shared_ptr<SdpMedia>>& medias,
        const std::shared_ptr<disposable::DisposableFactory>& disposableFactory);
    // The session lines in order and the sections in index order, as the reader has checked them.
    Sdp(LineValues lines, SdpMedias medias, const std::shared_ptr<disposable::DisposableFactory>& disposableFactory);
    ~Sdp() override;

    // The media sections in ascending index order.
    const SdpMedias& GetSdpMedias() const { return medias_; }

    // "Sdp[" the lines, ", " when there is a line, the sections, "]"; secrets print masked.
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
    const std::shared_ptr<disposable::DisposableFactory> disposableFactory_;
    SdpMedias medias_;
    SdpLineValueTables tables_;
    SdpDisposableRegistrations registrations_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
