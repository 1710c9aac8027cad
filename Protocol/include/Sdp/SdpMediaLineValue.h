#pragma once

#include "Common/System/IKeyLessThan.h"
#include "Protocol/Sdp/ISdpLineValue.h"
#include "Protocol/Sdp/SdpMediaLineValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The m= line that opens a media section. May stand only where a section opens (never among the
// section's other lines). The key is the media kind and the port.
class SdpMediaLineValue final : public ISdpLineValue, public system::IKeyLessThan<ISdpLineValue> {
public:
    explicit SdpMediaLineValue(const SdpMediaLineValueContent& content);
    // A read's content moves in once.
    explicit SdpMediaLineValue(SdpMediaLineValueContent&& content);

    const SdpStringEnum<SdpMediaValueType>& GetMedia() const { return content_.Media; }
    SdpMediaValueType GetMediaType() const { return mediaType_; }
    network::Port GetPort() const { return content_.Port; }
    const boost::optional<uint32_t>& GetNumberOfPorts() const { return content_.NumberOfPorts; }
    const SdpStringEnum<SdpMediaLineProtocolType>& GetProtocol() const { return content_.Protocol; }
    const SdpMediaPayloadFormats& GetFormats() const { return content_.Formats; }
    const boost::optional<std::string>& GetFormatText() const { return content_.FormatText; }

    // Every field, in order: media, port, number of ports, protocol, the number of distinct formats,
    // the formats pairwise, the format text.
    bool IsLess(const ISdpLineValue& other) const;

    // "SdpMediaLineValue[Media[video], Port[9], NumberOfPorts[N/A], Protocol[UDP/TLS/RTP/SAVPF], Formats[96, 97]]"
    void Print(std::ostream* stream) const override;
    SdpLineValueType GetType() const override { return SdpLineValueType::kMediaNameAndTransportAddress; }
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return false; }
    bool KeyEquals(const ISdpLineValue& other) const override;
    bool KeyLess(const ISdpLineValue& other) const override;
    std::size_t KeyHash() const override;

private:
    const SdpMediaLineValueContent content_;
    const SdpMediaValueType mediaType_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
