#include "Sdp/SdpRtpMapAttributeValueCodec.h"

#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/SdpRtpMapAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

constexpr SdpRtpPayloadType kMaximumPayloadType = 127;

bool IsEncodingName(std::string_view name) {
    return SdpParseUtilities::IsToken(name) && name.find('/') == std::string_view::npos;
}

// The named formats in ascending order of number, grouped by the lengths of their names and their
// first bytes but for ASCII case: the encoding name is compared only with names of its group, and
// the first that matches but for ASCII case wins, as it does for pipeline::TryFromStringCaseInsensitive.
class MediaProtocolNames {
public:
    MediaProtocolNames() {
        for (uint32_t number = 0; number <= UINT16_MAX; ++number) {
            const auto protocol = static_cast<pipeline::MediaProtocol>(number);
            if (const char* name = pipeline::detail::MediaProtocolName(protocol)) {
                const std::string_view text(name);
                const std::size_t group = GroupOf(text);
                if (group >= namesByGroup_.size()) {
                    namesByGroup_.resize(group + 1);
                }
                namesByGroup_[group].push_back({protocol, text});
            }
        }
    }

    pipeline::MediaProtocol Find(std::string_view name) const {
        const std::size_t group = GroupOf(name);
        if (group >= namesByGroup_.size()) {
            return pipeline::MediaProtocol::kUndefined;
        }
        for (const Entry& entry : namesByGroup_[group]) {
            if (SdpParseUtilities::EqualsIgnoreCase(entry.name, name)) {
                return entry.protocol;
            }
        }
        return pipeline::MediaProtocol::kUndefined;
    }

private:
    struct Entry {
        pipeline::MediaProtocol protocol;
        std::string_view name;
    };

    // Names alike but for ASCII case share a group: their lengths are equal, and so are the low five
    // bits of their first bytes, which do not tell the cases of a letter apart.
    static constexpr std::size_t kFirstByteGroups = 32;
    static std::size_t GroupOf(std::string_view name) {
        return name.size() * kFirstByteGroups +
               (name.empty() ? 0 : static_cast<unsigned char>(name.front()) % kFirstByteGroups);
    }

    std::vector<std::vector<Entry>> namesByGroup_;
};

pipeline::MediaProtocol MediaProtocolOf(std::string_view encodingName) {
    static const MediaProtocolNames names;
    return names.Find(encodingName);
}

}  // namespace

bool SdpRtpMapAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                           std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view payloadTypeText;
    std::string_view encoding;
    if (!SdpParseUtilities::TrySplit(value, ' ', &payloadTypeText, &encoding)) {
        TAVRIN_SDP_PARSE_REPORT() << "Expected to find delimiter [ ] in rtpmap [" << value << "] starting at index [0]";
        return false;
    }
    SdpRtpPayloadType payloadType = 0;
    if (!SdpParseUtilities::TryParseUnsigned(payloadTypeText, &payloadType) || payloadType > kMaximumPayloadType) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [payloadType] field string [" << payloadTypeText
                                  << "] to [SdpRtpPayloadType]";
        return false;
    }
    std::string_view rest = encoding;
    const std::string_view name = SdpParseUtilities::NextField(&rest, '/');
    const bool hasClockRate = name.size() < encoding.size();
    const std::string_view clockRateText = SdpParseUtilities::NextField(&rest, '/');
    const bool hasParameters = name.size() + 1 + clockRateText.size() < encoding.size();
    uint32_t clockRate = 0;
    // The name ends at the first '/', so it holds none: being a token makes it an encoding name.
    if (!SdpParseUtilities::IsToken(name) || !hasClockRate ||
        !SdpParseUtilities::TryParseUnsigned(clockRateText, &clockRate) || clockRate == 0) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read encoding name and clock rate of rtpmap [" << value << "]";
        return false;
    }
    boost::optional<uint32_t> encodingParameters;
    if (hasParameters) {
        uint32_t parameters = 0;
        if (!SdpParseUtilities::TryParseUnsigned(rest, &parameters)) {
            TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [encodingParameters] field string [" << rest
                                      << "] to [uint32_t]";
            return false;
        }
        encodingParameters = parameters;
    }
    *result = MakeSdpValue<SdpRtpMapAttributeValue>(payloadType, SdpParseUtilities::ToText(name), MediaProtocolOf(name),
                                                    clockRate, encodingParameters);
    return true;
}

bool SdpRtpMapAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* rtpMap = dynamic_cast<const SdpRtpMapAttributeValue*>(&value);
    if (rtpMap == nullptr || rtpMap->GetPayloadType() > kMaximumPayloadType ||
        !IsEncodingName(rtpMap->GetEncodingName()) || rtpMap->GetClockRate() == 0) {
        return false;
    }
    SdpParseUtilities::AppendUnsigned(rtpMap->GetPayloadType(), text);
    text->push_back(' ');
    text->append(rtpMap->GetEncodingName());
    text->push_back('/');
    SdpParseUtilities::AppendUnsigned(rtpMap->GetClockRate(), text);
    if (rtpMap->GetEncodingParameters()) {
        text->push_back('/');
        SdpParseUtilities::AppendUnsigned(*rtpMap->GetEncodingParameters(), text);
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
