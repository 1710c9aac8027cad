#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Crypto/RtpKeyDerivationLabelType.h"
#include "Protocol/Crypto/SrtpCryptoKey.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Rtp/RtpKeyDerivationCalculator.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// The SRTP or SRTCP session keys of one stream direction, derived from one master key and profile.
//
// DTLS-SRTP derives every session key once (key derivation rate 0, RFC 5764 section 4.1.2), so the
// keys of a label serve the master key's whole lifetime, which is the packet index space: 2^48 SRTP
// packets, 2^31 SRTCP packets (RFC 3711 section 9.2). That lifetime is the keychain's one key batch:
// GetBatchShiftAmount gives its width in index bits and GetCurrentBatchIndex is 0, so a caller that
// asks RequestNewKeys only when the batch of its index grows never asks it for an index in the
// lifetime, and keys are refused for any index past it.
//
// Two forms: the immediate one derives at construction; the deferred one fetches the local profile
// and master key from a DTLS context retriever the first time EnsureCalculatorIsInitialized finds
// them. Not thread-safe: all calls come from the stream's pipeline thread.
class RtpKeychain {
public:
    using Label = protocol::crypto::RtpKeyDerivationLabelType;

    // Derived in this order: the salting key first.
    static const std::vector<Label> kSupportedRtpKeyLabels;
    static const std::vector<Label> kSupportedRtcpKeyLabels;

    // Lifetime of a master key in index bits (RFC 3711 section 9.2).
    static constexpr uint32_t kSrtpIndexBits = 48;
    static constexpr uint32_t kSrtcpIndexBits = 31;

    // Immediate form: derives the labels' keys now; a failure of the calculator leaves by exception.
    RtpKeychain(std::shared_ptr<RtpKeyDerivationCalculator> keyDerivationCalculator,
                std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> protectionProfile,
                std::shared_ptr<const protocol::crypto::SrtpCryptoKey> cryptoKey, const std::vector<Label>& labels,
                uint64_t initialPacketIndex, std::shared_ptr<logging::Logger> logger);
    // Deferred form: derives nothing until EnsureCalculatorIsInitialized finds the local key.
    RtpKeychain(std::shared_ptr<const RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory,
                std::shared_ptr<const protocol::crypto::IDtlsContextRetriever> dtlsContextRetriever,
                const std::vector<Label>& labels, uint64_t initialPacketIndex,
                const protocol::sdp::SdpMediaValueType& mediaType, std::shared_ptr<logging::Logger> logger);
    RtpKeychain(const RtpKeychain&) = delete;
    RtpKeychain& operator=(const RtpKeychain&) = delete;

    // Deferred form: takes the first local candidate of the retriever and derives its keys; warns
    // (throttled) and stays uninitialised when there is none, to try again on the next call.
    void EnsureCalculatorIsInitialized();

    // Derives the keys the batch of the index still lacks. Throws for an index past the lifetime.
    void RequestNewKeys(uint64_t packetIndex);

    // The session key of the label for a full packet index (not a sequence number); valid as long
    // as the keychain. Throws "Can not find the requested key" for a label not derived here, before
    // initialisation, and for an index past the label's lifetime.
    const memory::Buffer2& GetCryptoKeyWithSequenceNumber(Label label, uint64_t packetIndex) const {
        const auto slot = static_cast<size_t>(label);
        if (slot >= cryptoKeys_.size() || (derivedLabels_ & (1u << slot)) == 0 ||
            (packetIndex >> LifetimeBits(label)) != 0) {
            FailKeyNotFound();
        }
        return cryptoKeys_[slot];
    }

    // Empty before initialisation.
    const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile>& GetProtectionProfile() const {
        return protectionProfile_;
    }
    uint32_t GetBatchShiftAmount() const { return batchShiftAmount_; }
    uint64_t GetCurrentBatchIndex() const { return currentBatchIndex_; }

private:
    static constexpr uint32_t LifetimeBits(Label label) {
        return protocol::crypto::IsSrtcpLabel(label) ? kSrtcpIndexBits : kSrtpIndexBits;
    }
    [[noreturn]] static void FailKeyNotFound();
    static uint32_t BatchShiftAmount(const std::vector<Label>& labels);

    // Passed in (deferred form only).
    const std::shared_ptr<const RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory_;
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever> dtlsContextRetriever_;
    // Passed in.
    const std::vector<Label> keyDerivationLabels_;
    const uint64_t initialPacketIndex_;
    const protocol::sdp::SdpMediaValueType mediaType_;
    const std::shared_ptr<logging::Logger> logger_;
    const uint32_t batchShiftAmount_;

    // State.
    bool isCalculatorInitialized_ = false;
    std::shared_ptr<RtpKeyDerivationCalculator> keyDerivationCalculator_;
    std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> protectionProfile_;
    std::shared_ptr<const protocol::crypto::SrtpCryptoKey> cryptoKey_;
    // By label value; a slot holds a key once its bit in derivedLabels_ is set.
    std::array<memory::Buffer2, protocol::crypto::kRtpKeyDerivationLabelCount> cryptoKeys_;
    uint8_t derivedLabels_ = 0;
    // The one batch: the lifetime of the master key.
    const uint64_t currentBatchIndex_ = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
