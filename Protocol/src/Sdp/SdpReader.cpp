#include "Protocol/Sdp/SdpReader.h"

#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Sdp/SdpParseUtilities.h"

namespace tavrin {
namespace protocol {
namespace sdp {

SdpReader::SdpReader(std::shared_ptr<const SdpBuilderFactory> builderFactory,
                     std::shared_ptr<const SdpMediaBuilderFactory> mediaBuilderFactory,
                     std::shared_ptr<const SdpLineValueCodecFactory> lineCodecFactory)
    : builderFactory_(std::move(builderFactory)),
      mediaBuilderFactory_(std::move(mediaBuilderFactory)),
      lineCodecFactory_(std::move(lineCodecFactory)) {}

namespace {

// RFC 8866 5: a description with a type letter the reader does not understand is rejected.
bool IsLineType(char letter) {
    return letter != '\0' && std::string_view("vosiuepcbtrzkam").find(letter) != std::string_view::npos;
}

}  // namespace

bool SdpReader::TryReadLine(std::string_view line, std::shared_ptr<ISdpLineValue>* value) const {
    if (line.size() < 2 || line[1] != '=' || !IsLineType(line[0]) || SdpParseUtilities::HasLineBreakOrNul(line)) {
        // The line may hold key material (a=crypto, k=): only its letter and length are reported.
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read a line of type [" << (line.empty() ? '?' : line[0])
                                  << "] and length [" << line.size() << "]";
        return false;
    }
    const auto type = static_cast<SdpLineValueType>(line[0]);
    return lineCodecFactory_->GetReader(type).TryRead(type, line.substr(2), value);
}

bool SdpReader::TryRead(std::string_view text, std::shared_ptr<Sdp>* sdp) const {
    const auto builder = builderFactory_->CreateSdpBuilder();
    std::shared_ptr<SdpMediaBuilder> mediaBuilder;
    unsigned int mediaIndex = 0;
    bool anyLine = false;
    std::string_view rest = text;
    while (!rest.empty()) {
        std::string_view line = SdpParseUtilities::NextField(&rest, '\n');
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        std::shared_ptr<ISdpLineValue> value;
        if (!TryReadLine(line, &value)) {
            return false;
        }
        anyLine = true;
        if (value->GetType() == SdpLineValueType::kMediaNameAndTransportAddress) {
            mediaBuilder = mediaBuilderFactory_->CreateSdpMediaBuilder();
            builder->AddSdpMediaBuilder(mediaIndex++, mediaBuilder);
            mediaBuilder->WithMediaLineValue(std::static_pointer_cast<SdpMediaLineValue>(value));
        } else if (mediaBuilder != nullptr) {
            mediaBuilder->AddLineValue(value);
        } else {
            builder->AddLineValue(value);
        }
    }
    if (!anyLine) {
        TAVRIN_SDP_PARSE_REPORT() << "A description without lines";
        return false;
    }
    std::string reason;
    if (!builder->VerifyAbilityToBuild(&reason)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to build the description: " << reason;
        return false;
    }
    return builder->TryBuildSdp(sdp);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
