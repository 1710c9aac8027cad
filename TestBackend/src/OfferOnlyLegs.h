#pragma once

#include "IStreamLegs.h"

#include <mutex>
#include <set>
#include <string>

namespace tavrin {
namespace testbackend {

// Legs that carry no media: each offer is the least that a client's connection needs to answer (one
// bundled audio and one video section, ICE credentials, the DTLS fingerprint of the backend's
// certificate); answers are taken as they come.
class OfferOnlyLegs : public IStreamLegs {
public:
    // `fingerprint` as RunCertificates::GetFingerprint writes it.
    explicit OfferOnlyLegs(std::string fingerprint);

    std::string CreateOffer(const std::string& streamId, bool upload, const std::string& originStreamId) override;
    bool ApplyAnswer(const std::string& streamId, const std::string& answer) override;
    void Release(const std::string& streamId) override;

private:
    const std::string fingerprint_;
    std::mutex mutex_;
    std::set<std::string> legs_;
};

}  // namespace testbackend
}  // namespace tavrin
