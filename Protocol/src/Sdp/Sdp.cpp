#include "Protocol/Sdp/Sdp.h"

namespace tavrin {
namespace protocol {
namespace sdp {

Sdp::Sdp(const SdpHasLineValueBuilder::LineContainer& lines,
         const std::map<unsigned int, std::shared_ptr<SdpMedia>>& medias,
         const std::shared_ptr<disposable::DisposableFactory>& disposableFactory)
    : disposableFactory_(disposableFactory) {
    medias_.reserve(medias.size());
    for (const auto& media : medias) {
        medias_.push_back(media.second);
    }
    tables_.Assign(SdpLineValueTables::InLineOrder(lines));
}

Sdp::Sdp(LineValues lines, SdpMedias medias, const std::shared_ptr<disposable::DisposableFactory>& disposableFactory)
    : disposableFactory_(disposableFactory), medias_(std::move(medias)) {
    tables_.Assign(std::move(lines));
}

Sdp::~Sdp() = default;

void Sdp::Print(std::ostream* stream) const {
    *stream << "Sdp[";
    const char* separator = "";
    for (const auto& line : GetLineValues()) {
        *stream << separator;
        line->Print(stream);
        separator = ", ";
    }
    if (!GetLineValues().empty()) {
        *stream << ", ";
    }
    separator = "";
    for (const auto& media : medias_) {
        *stream << separator;
        media->Print(stream);
        separator = ", ";
    }
    *stream << "]";
}

void Sdp::AddDisposableRegistration(std::unique_ptr<disposable::IDisposable> registration) {
    registrations_.Add(std::move(registration));
}

void Sdp::TransferDisposableRegistration(const std::shared_ptr<ISdpHasLineValue>& target) {
    target->AddDisposableRegistration(registrations_.Take());
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
