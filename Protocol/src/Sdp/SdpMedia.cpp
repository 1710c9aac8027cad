#include "Protocol/Sdp/SdpMedia.h"

namespace tavrin {
namespace protocol {
namespace sdp {

SdpMedia::SdpMedia(uint64_t indexInParentSdp, const std::shared_ptr<SdpMediaLineValue>& mediaLineValue,
                   const SdpHasLineValueBuilder::LineContainer& lines,
                   const std::shared_ptr<disposable::DisposableFactory>& disposableFactory)
    : indexInParentSdp_(indexInParentSdp), disposableFactory_(disposableFactory), mediaLineValue_(mediaLineValue) {
    LineValues ordered;
    ordered.reserve(lines.size() + 1);
    ordered.push_back(mediaLineValue_);
    for (const auto& entry : lines.get<SdpHasLineValueBuilder::ByLineNumber>()) {
        ordered.push_back(entry.GetLineValue());
    }
    tables_.Assign(std::move(ordered));
}

SdpMedia::SdpMedia(uint64_t indexInParentSdp, const std::shared_ptr<SdpMediaLineValue>& mediaLineValue,
                   LineValues lines, const std::shared_ptr<disposable::DisposableFactory>& disposableFactory)
    : indexInParentSdp_(indexInParentSdp), disposableFactory_(disposableFactory), mediaLineValue_(mediaLineValue) {
    tables_.Assign(std::move(lines));
}

SdpMedia::~SdpMedia() = default;

void SdpMedia::Print(std::ostream* stream) const {
    *stream << "SdpMedia[";
    const char* separator = "";
    for (const auto& line : GetLineValues()) {
        *stream << separator;
        line->Print(stream);
        separator = ", ";
    }
    *stream << "]";
}

void SdpMedia::AddDisposableRegistration(std::unique_ptr<disposable::IDisposable> registration) {
    registrations_.Add(std::move(registration));
}

void SdpMedia::TransferDisposableRegistration(const std::shared_ptr<ISdpHasLineValue>& target) {
    target->AddDisposableRegistration(registrations_.Take());
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
