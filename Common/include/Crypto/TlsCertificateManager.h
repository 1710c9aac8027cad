#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"

#include <memory>
#include <mutex>

namespace tavrin {
namespace crypto {

// Holds at most one certificate and key; empty when made. Filled once by its maker before it is shared,
// then read from any thread.
class TlsCertificateManager {
public:
    void SetTlsCertificateAndRsaKey(const std::shared_ptr<const ITlsCertificateAndRsaKey>& certificateAndKey) {
        std::lock_guard<std::mutex> lock(mutex_);
        certificateAndKey_ = certificateAndKey;
    }

    // False, leaving *certificateAndKey as it was, while nothing is held.
    bool TryGetTlsCertificateAndRsaKey(std::shared_ptr<const ITlsCertificateAndRsaKey>* certificateAndKey) const {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!certificateAndKey_) {
            return false;
        }
        *certificateAndKey = certificateAndKey_;
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const ITlsCertificateAndRsaKey> certificateAndKey_;
};

}  // namespace crypto
}  // namespace tavrin
