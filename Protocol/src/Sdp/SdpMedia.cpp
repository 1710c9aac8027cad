#include "Protocol/Sdp/SdpMedia.h"

namespace tavrin {
namespace protocol {
namespace sdp {

SdpMedia::SdpMedia(uint64_t indexInParentSdp, const std::shared_ptr<SdpMediaLineValue>& mediaLineValue,
                   const SdpHasLineValueBuilder::LineContainer& lines,
                   const std::shared_ptr<disposable::DisposableFactory>& disposableFactory)
    : indexInParentSdp_(indexInParentSdp),
      disposableFactory_(disposableFactory),
      mediaLineValue_(mediaLineValue),
      registrations_(std::make_unique<disposable::DisposableList>()) {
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
    : indexInParentSdp_(indexInParentSdp),
      disposableFactory_(disposableFactory),
      mediaLineValue_(mediaLineValue),
      registrations_(std::make_unique<disposable::DisposableList>()) {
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
    registrations_->AddDisposable(std::move(registration));
}

void SdpMedia::TransferDisposableRegistration(const std::shared_ptr<ISdpHasLineValue>& target) {
    std::unique_ptr<disposable::IDisposable> registrations = std::move(registrations_);
    registrations_ = std::make_unique<disposable::DisposableList>();
    target->AddDisposableRegistration(std::move(registrations));
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
