/*
 * Derives a fixed set of session keys, one per label, and records in a bit mask which of them are
 * there. One constructor gets the master key and derives at once; the other leaves that to
 * EnsureCalculatorIsInitialized, which takes profile and master key from the retriever's first
 * candidate. Both ways end in RequestNewKeys, which fills cryptoKeys_ by label value. A lookup
 * reads a slot only when its bit in derivedLabels_ is set.
 */
#include "Rtp/RtpKeychain.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

#include <algorithm>
#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using protocol::crypto::CryptoType;
using protocol::crypto::ProtectionProfileAndCryptoKey;

// Keys may not be there yet (the handshake still running): one line per 5 seconds.
constexpr auto kRetrieverWarningInterval = std::chrono::seconds(5);

// Label value 4 gives 1 << 4 = 16. Both constructors run the range check in BatchShiftAmount
// before a label gets here.
uint8_t LabelBit(RtpKeychain::Label label) {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(label));
}

// A candidate's address pair: "N/A" without one, "NULL" for an empty pointer.
struct AddressPairText {
    // A reference, so the text must be streamed while the candidate lives.
    const ProtectionProfileAndCryptoKey& candidate;
};

std::ostream& operator<<(std::ostream& stream, const AddressPairText& text) {
    if (!text.candidate.addressPair) {
        return stream << "N/A";
    }
    if (*text.candidate.addressPair == nullptr) {
        return stream << "NULL";
    }
    return stream << **text.candidate.addressPair;
}

}  // namespace

const std::vector<RtpKeychain::Label> RtpKeychain::kSupportedRtpKeyLabels = {Label::SrtpSalting, Label::SrtpEncryption,
                                                                             Label::SrtpMessageAuthentication};
const std::vector<RtpKeychain::Label> RtpKeychain::kSupportedRtcpKeyLabels = {
    Label::SrtcpSalting, Label::SrtcpEncryption, Label::SrtcpMessageAuthentication};

// Marks itself initialised, which makes EnsureCalculatorIsInitialized return at once; the factory
// and retriever pointers it would use are empty in this form.
RtpKeychain::RtpKeychain(std::shared_ptr<RtpKeyDerivationCalculator> keyDerivationCalculator,
                         std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> protectionProfile,
                         std::shared_ptr<const protocol::crypto::SrtpCryptoKey> cryptoKey,
                         const std::vector<Label>& labels, uint64_t initialPacketIndex,
                         std::shared_ptr<logging::Logger> logger)
    : keyDerivationLabels_(labels),
      initialPacketIndex_(initialPacketIndex),
      mediaType_(protocol::sdp::SdpMediaValueType::kUnknown),
      logger_(std::move(logger)),
      batchShiftAmount_(BatchShiftAmount(labels)),
      isCalculatorInitialized_(true),
      keyDerivationCalculator_(std::move(keyDerivationCalculator)),
      protectionProfile_(std::move(protectionProfile)),
      cryptoKey_(std::move(cryptoKey)) {
    RequestNewKeys(initialPacketIndex_);
}

RtpKeychain::RtpKeychain(std::shared_ptr<const RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory,
                         std::shared_ptr<const protocol::crypto::IDtlsContextRetriever> dtlsContextRetriever,
                         const std::vector<Label>& labels, uint64_t initialPacketIndex,
                         const protocol::sdp::SdpMediaValueType& mediaType, std::shared_ptr<logging::Logger> logger)
    : keyDerivationCalculatorFactory_(std::move(keyDerivationCalculatorFactory)),
      dtlsContextRetriever_(std::move(dtlsContextRetriever)),
      keyDerivationLabels_(labels),
      initialPacketIndex_(initialPacketIndex),
      mediaType_(mediaType),
      logger_(std::move(logger)),
      batchShiftAmount_(BatchShiftAmount(labels)) {}

void RtpKeychain::EnsureCalculatorIsInitialized() {
    if (isCalculatorInitialized_) {
        return;
    }
    std::vector<ProtectionProfileAndCryptoKey> candidates;
    if (!dtlsContextRetriever_->TryGetProtectionProfilesAndCryptoKeys(CryptoType::Local, &candidates) ||
        candidates.empty()) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kRetrieverWarningInterval)
            << "Unable to retrieve protection profiles and crypto keys for [" << *dtlsContextRetriever_ << "]";
        return;
    }
    // Refers into the local vector; what has to outlive this call is copied into members below.
    const ProtectionProfileAndCryptoKey& candidate = candidates.front();
    TAVRIN_LOG(logger_, Debug) << "Using crypto from address pair [" << AddressPairText{candidate}
                               << "] and media type [" << mediaType_ << "]: [" << *candidate.protectionProfile << "]";
    // Calculator, profile and master key must be set before RequestNewKeys, which derives with
    // them.
    keyDerivationCalculator_ =
        keyDerivationCalculatorFactory_->CreateRtpKeyDerivationCalculator(candidate.protectionProfile);
    protectionProfile_ = candidate.protectionProfile;
    cryptoKey_ = candidate.cryptoKey;
    RequestNewKeys(initialPacketIndex_);
    // Set last, so that an exception from the derivation leaves it false and the next call asks
    // the retriever again.
    isCalculatorInitialized_ = true;
}

void RtpKeychain::RequestNewKeys(uint64_t packetIndex) {
    // With 48 bits, index 2^48 - 1 gives batch 0 and passes, while 2^48 gives batch 1 and fails
    // the check.
    const uint64_t batch = packetIndex >> batchShiftAmount_;
    TAVRIN_CHECK(batch == currentBatchIndex_,
                 "Packet index [" << packetIndex << "] lies beyond the lifetime of the master key");
    for (const Label label : keyDerivationLabels_) {
        // A key already there is kept, so a repeated request within the batch derives nothing.
        if ((derivedLabels_ & LabelBit(label)) != 0) {
            continue;
        }
        cryptoKeys_[static_cast<size_t>(label)] =
            keyDerivationCalculator_->DeriveKey(label, packetIndex, cryptoKey_, protectionProfile_);
        // Set after the key is stored, so a label whose derivation threw stays marked as missing.
        derivedLabels_ |= LabelBit(label);
    }
}

// Ends by exception, so the header's lookup does not go on to index cryptoKeys_ with a refused
// label.
void RtpKeychain::FailKeyNotFound() {
    TAVRIN_FAIL("Can not find the requested key");
}

// The narrowest label decides: the SRTP labels give 48, a list with an SRTCP label gives min(48,
// 31) = 31, and an empty list gives 48.
uint32_t RtpKeychain::BatchShiftAmount(const std::vector<Label>& labels) {
    uint32_t bits = kSrtpIndexBits;
    for (const Label label : labels) {
        TAVRIN_CHECK(static_cast<size_t>(label) < protocol::crypto::kRtpKeyDerivationLabelCount,
                     "Unsupported protection profile [" << label << "]");
        bits = std::min(bits, LifetimeBits(label));
    }
    return bits;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
