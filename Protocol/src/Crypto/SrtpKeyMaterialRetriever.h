#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Protocol/Crypto/IDtlsSrtpKeyingMaterialSource.h"
#include "Protocol/Crypto/ISrtpKeyMaterialRetriever.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace crypto {

// The SRTP profile and master keys of a finished DTLS handshake: the profile the handshake selected
// and the keying material it exports, split by the DTLS role. Made once per handshake, on the DTLS
// handler's thread; immutable afterwards.
class SrtpKeyMaterialRetriever : public ISrtpKeyMaterialRetriever {
public:
    // Use TryCreateSrtpKeyMaterialRetriever.
    SrtpKeyMaterialRetriever(std::shared_ptr<const SrtpProtectionProfile> profile,
                             std::shared_ptr<const SrtpCryptoKeyPair> keyPair);

    // A new retriever in *retriever, which is left alone on failure.
    static bool TryCreateSrtpKeyMaterialRetriever(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                                  const std::shared_ptr<const IDtlsSrtpKeyingMaterialSource>& handler,
                                                  std::shared_ptr<SrtpKeyMaterialRetriever>* retriever);

    // The work behind TryCreateSrtpKeyMaterialRetriever. The keying material is exactly as long as
    // the profile needs and is cleansed once the keys cut from it are released; the buffer factory
    // is not used for it.
    static bool TryCalculateSrtpKeyMaterial(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                            const std::shared_ptr<const IDtlsSrtpKeyingMaterialSource>& handler,
                                            std::shared_ptr<const SrtpProtectionProfile>* profile,
                                            std::shared_ptr<const SrtpCryptoKeyPair>* keyPair);

    void RetrieveSrtpKeyMaterial(std::shared_ptr<const SrtpProtectionProfile>* profile,
                                 std::shared_ptr<const SrtpCryptoKeyPair>* keyPair) const override;

private:
    const std::shared_ptr<const SrtpProtectionProfile> profile_;
    const std::shared_ptr<const SrtpCryptoKeyPair> keyPair_;
};

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
