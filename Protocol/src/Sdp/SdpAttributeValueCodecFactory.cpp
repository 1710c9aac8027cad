#include "Protocol/Sdp/SdpAttributeValueCodecFactory.h"

#include "Protocol/Sdp/SdpIcePasswordAttributeValue.h"
#include "Protocol/Sdp/SdpIceUsernameFragmentAttributeValue.h"
#include "Protocol/Sdp/SdpMidAttributeValue.h"
#include "Protocol/Sdp/SdpSetupAttributeValue.h"
#include "Protocol/Sdp/SdpXDisableStunAttributeValue.h"
#include "Protocol/Sdp/SdpXEnableInitialPliAttributeValue.h"
#include "Protocol/Sdp/SdpXEnableTranscodingAttributeValue.h"
#include "Protocol/Sdp/SdpXEncodeAttributeValue.h"
#include "Protocol/Sdp/SdpXFecMinimumFramesToEncodeAttributeValue.h"
#include "Protocol/Sdp/SdpXFecMinimumPayloadsToEncodeAttributeValue.h"
#include "Protocol/Sdp/SdpXFecRedundancyRatioAttributeValue.h"
#include "Protocol/Sdp/SdpXMaxPacketAgeAttributeValue.h"
#include "Protocol/Sdp/SdpXPlaylistAttributeValue.h"
#include "Protocol/Sdp/SdpXPlayoutDataTimeoutAttributeValue.h"
#include "Protocol/Sdp/SdpXPlayoutDelayAttributeValue.h"
#include "Protocol/Sdp/SdpXReliableTransportAttributeValue.h"
#include "Protocol/Sdp/SdpXRtxMaxOutstandingRequestsAttributeValue.h"
#include "Protocol/Sdp/SdpXRtxMaxRetransmitsAttributeValue.h"
#include "Protocol/Sdp/SdpXRtxRetryTimeoutAttributeValue.h"
#include "Protocol/Sdp/SdpXRtxTimeoutAttributeValue.h"
#include "Protocol/Sdp/SdpXSdpOriginationAttributeValue.h"
#include "Protocol/Sdp/SdpXWidevineServiceCertificateAttributeValue.h"
#include "Sdp/SdpCandidateAttributeValueCodec.h"
#include "Sdp/SdpCryptoAttributeValueCodec.h"
#include "Sdp/SdpExtMapAttributeValueCodec.h"
#include "Sdp/SdpFingerprintAttributeValueCodec.h"
#include "Sdp/SdpFormatParameterAttributeValueCodec.h"
#include "Sdp/SdpGenericEmptyAttributeValueCodec-inl.h"
#include "Sdp/SdpGenericIntervalAttributeValueCodec-inl.h"
#include "Sdp/SdpGenericSingleAttributeValueCodec-inl.h"
#include "Sdp/SdpGroupAttributeValueCodec.h"
#include "Sdp/SdpMsidAttributeValueCodec.h"
#include "Sdp/SdpMsidSemanticAttributeValueCodec.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpRtcpFeedbackAttributeValueCodec.h"
#include "Sdp/SdpRtpMapAttributeValueCodec.h"
#include "Sdp/SdpSsrcAttributeValueCodec.h"
#include "Sdp/SdpSsrcGroupAttributeValueCodec.h"
#include "Sdp/SdpToolAttributeValueCodec.h"
#include "Sdp/SdpUnknownAttributeValueCodec.h"
#include "Sdp/SdpXBitRateStrategyAttributeValueCodec.h"
#include "Sdp/SdpXIpAddressRulesAttributeValueCodec.h"
#include "Sdp/SdpXLeakyBucketAttributeValueCodec.h"
#include "Sdp/SdpXMasterSlaveAttributeValueCodec.h"
#include "Sdp/SdpXMultiBitRateAttributeValueCodec.h"
#include "Sdp/SdpXOriginToolAttributeValueCodec.h"
#include "Sdp/SdpXTransportAttributeValueCodec.h"

#include <algorithm>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

// The group of a name among the lists of names: its length and the low five bits of its last byte.
// Names of one length share their starts ("x-", "rtcp-", "ice-") far more often than their last
// bytes, so a group seldom holds more than one name and a lookup compares one.
constexpr std::size_t kLastByteGroups = 32;

std::size_t GroupOf(std::string_view name) {
    return name.size() * kLastByteGroups +
           (name.empty() ? 0 : static_cast<unsigned char>(name.back()) % kLastByteGroups);
}

}  // namespace

SdpAttributeValueCodecFactory::SdpAttributeValueCodecFactory(const std::shared_ptr<logging::Logger>& logger) {
    const auto raw = std::make_shared<const SdpUnknownAttributeValueCodec>();
    readers_.fill(raw);
    writers_.fill(raw);

    using T = SdpAttributeValueType;
    Add<SdpGenericSingleAttributeValueCodec<SdpIceUsernameFragmentAttributeValue>>(T::kIceUfrag);
    Add<SdpGenericSingleAttributeValueCodec<SdpIcePasswordAttributeValue>>(T::kIcePwd);
    Add<SdpCryptoAttributeValueCodec>(T::kCrypto);
    Add<SdpGroupAttributeValueCodec>(T::kGroup);
    Add<SdpRtpMapAttributeValueCodec>(T::kRtpMap);
    Add<SdpCandidateAttributeValueCodec>(T::kCandidate);
    Add<SdpSsrcAttributeValueCodec>(T::kSsrc);
    Add<SdpRtcpFeedbackAttributeValueCodec>(T::kRtcpFeedback);
    Add<SdpGenericSingleAttributeValueCodec<SdpSetupAttributeValue>>(T::kSetup);
    Add<SdpGenericSingleAttributeValueCodec<SdpMidAttributeValue>>(T::kMid);
    Add<SdpFormatParameterAttributeValueCodec>(T::kFmtp);
    Add<SdpFingerprintAttributeValueCodec>(T::kFingerprint);
    Add<SdpMsidSemanticAttributeValueCodec>(T::kMsidSemantic);
    Add<SdpToolAttributeValueCodec>(T::kTool);
    Add<SdpExtMapAttributeValueCodec>(T::kExtMap);
    Add<SdpMsidAttributeValueCodec>(T::kMsid);
    Add<SdpSsrcGroupAttributeValueCodec>(T::kSsrcGroup);
    Add<SdpXOriginToolAttributeValueCodec>(T::kXOriginTool);
    Add<SdpGenericIntervalAttributeValueCodec<SdpXPlayoutDelayAttributeValue>>(T::kXPlayoutDelay);
    Add<SdpGenericIntervalAttributeValueCodec<SdpXPlayoutDataTimeoutAttributeValue>>(T::kXPlayoutDataTimeout);
    Add<SdpGenericIntervalAttributeValueCodec<SdpXRtxTimeoutAttributeValue>>(T::kXRtxTimeout);
    Add<SdpGenericIntervalAttributeValueCodec<SdpXRtxRetryTimeoutAttributeValue>>(T::kXRtxRetryTimeout);
    Add<SdpGenericSingleAttributeValueCodec<SdpXRtxMaxRetransmitsAttributeValue>>(T::kXRtxMaxRetransmits);
    Add<SdpGenericSingleAttributeValueCodec<SdpXRtxMaxOutstandingRequestsAttributeValue>>(
        T::kXRtxMaxOutstandingRequests);
    Add<SdpGenericSingleAttributeValueCodec<SdpXFecRedundancyRatioAttributeValue>>(T::kXFecRedundancyRatio);
    Add<SdpGenericSingleAttributeValueCodec<SdpXFecMinimumPayloadsToEncodeAttributeValue>>(
        T::kXFecMinimumPayloadsToEncode);
    Add<SdpGenericSingleAttributeValueCodec<SdpXFecMinimumFramesToEncodeAttributeValue>>(T::kXFecMinimumFramesToEncode);
    Add<SdpGenericSingleAttributeValueCodec<SdpXPlaylistAttributeValue>>(T::kXPlaylist);
    Add<SdpGenericEmptyAttributeValueCodec<SdpXEnableTranscodingAttributeValue>>(T::kXEnableTranscoding);
    Add<SdpGenericSingleAttributeValueCodec<SdpXSdpOriginationAttributeValue>>(T::kXSdpOrigination);
    Add<SdpGenericSingleAttributeValueCodec<SdpXReliableTransportAttributeValue>>(T::kXReliableTransport);
    Add<SdpGenericSingleAttributeValueCodec<SdpXWidevineServiceCertificateAttributeValue>>(
        T::kXWidevineServiceCertificate);
    Add<SdpGenericSingleAttributeValueCodec<SdpXEncodeAttributeValue>>(T::kXEncode);
    Add<SdpGenericSingleAttributeValueCodec<SdpXEnableInitialPliAttributeValue>>(T::kXEnableInitialPli);
    Add<SdpGenericSingleAttributeValueCodec<SdpXMaxPacketAgeAttributeValue>>(T::kXMaxPacketAge);
    Add<SdpGenericEmptyAttributeValueCodec<SdpXDisableStunAttributeValue>>(T::kXDisableStun);
    Add<SdpXBitRateStrategyAttributeValueCodec>(T::kXBitRateStrategy);
    Add<SdpXMasterSlaveAttributeValueCodec>(T::kXMasterSlave);
    Add<SdpXLeakyBucketAttributeValueCodec>(T::kXLeakyBucket);
    Add<SdpXTransportAttributeValueCodec>(T::kXTransport);
    Add<SdpXIpAddressRulesAttributeValueCodec>(T::kXIpAddressRules);
    const auto multiBitRate = std::make_shared<const SdpXMultiBitRateAttributeValueCodec>(logger);
    readers_[static_cast<uint8_t>(T::kXMbr)] = multiBitRate;
    writers_[static_cast<uint8_t>(T::kXMbr)] = multiBitRate;

    for (int number = 0; number < 255; ++number) {
        const auto type = static_cast<SdpAttributeValueType>(number);
        if (const char* name = GetSdpAttributeName(type)) {
            const std::string_view text(name);
            const std::size_t group = GroupOf(text);
            if (typesByGroup_.size() <= group) {
                typesByGroup_.resize(group + 1);
            }
            auto& ofGroup = typesByGroup_[group];
            // The first type of a name keeps it, as the first insertion of a map would.
            if (std::none_of(ofGroup.begin(), ofGroup.end(), [&](const auto& entry) { return entry.first == text; })) {
                ofGroup.emplace_back(text, type);
            }
        }
    }
}

template <typename TCodec>
void SdpAttributeValueCodecFactory::Add(SdpAttributeValueType type) {
    const auto codec = std::make_shared<const TCodec>();
    readers_[static_cast<uint8_t>(type)] = codec;
    writers_[static_cast<uint8_t>(type)] = codec;
}

namespace {

// Whether two texts of the same length hold the same bytes: in words, the last overlapping those
// before it, or in two overlapping halves or three bytes for a short text; no call and no loop
// over single bytes.
bool SameBytes(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size >= sizeof(uint64_t)) {
        uint64_t difference = 0;
        for (std::size_t i = 0; i + sizeof(uint64_t) < size; i += sizeof(uint64_t)) {
            difference |= SdpParseUtilities::LoadWord(a.data() + i) ^ SdpParseUtilities::LoadWord(b.data() + i);
        }
        const std::size_t last = size - sizeof(uint64_t);
        return (difference |
                (SdpParseUtilities::LoadWord(a.data() + last) ^ SdpParseUtilities::LoadWord(b.data() + last))) == 0;
    }
    return size == 0 ||
           SdpParseUtilities::LoadShortText(a.data(), size) == SdpParseUtilities::LoadShortText(b.data(), size);
}

}  // namespace

bool SdpAttributeValueCodecFactory::TryGetType(std::string_view name, SdpAttributeValueType* type) const {
    const std::size_t group = GroupOf(name);
    if (group >= typesByGroup_.size()) {
        return false;
    }
    // The names of a group have the name's length.
    for (const auto& entry : typesByGroup_[group]) {
        if (SameBytes(entry.first, name)) {
            *type = entry.second;
            return true;
        }
    }
    return false;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
