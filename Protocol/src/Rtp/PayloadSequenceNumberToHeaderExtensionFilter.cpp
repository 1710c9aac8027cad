#include "Rtp/PayloadSequenceNumberToHeaderExtensionFilter.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtension.h"
#include "Protocol/Sdp/HeaderExtensionElementDataType.h"
#include "Rtp/HeaderExtensionBytes.h"
#include "Rtp/Parsing/RtpHeaderExtensionBuilder.h"

#include <sstream>
#include <string>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

const std::shared_ptr<pipeline::Payload>& PayloadOf(const std::shared_ptr<pipeline::Payload>& payload) {
    return payload;
}
const std::shared_ptr<pipeline::Payload>& PayloadOf(const pipeline::PayloadContainer& container) {
    return container.payload;
}

void Replace(const std::shared_ptr<pipeline::Payload>& /*payload*/, std::shared_ptr<pipeline::Payload>&& built,
             const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    sink(built);
}
void Replace(pipeline::PayloadContainer&& container, std::shared_ptr<pipeline::Payload>&& built,
             const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    container.payload = std::move(built);
    sink(std::move(container));
}

void PrintTypes(std::ostream& stream, const std::unordered_set<sdp::SdpRtpPayloadType>& types) {
    const char* separator = "";
    for (const sdp::SdpRtpPayloadType type : types) {
        stream << separator << type;
        separator = ", ";
    }
}

std::string TypesText(const std::unordered_set<sdp::SdpRtpPayloadType>& types) {
    std::ostringstream stream;
    PrintTypes(stream, types);
    return stream.str();
}

}  // namespace

template <typename T>
PayloadSequenceNumberToHeaderExtensionFilter<T>::PayloadSequenceNumberToHeaderExtensionFilter(
    const std::unordered_set<sdp::SdpRtpPayloadType>& encodedMediaPacketTypes,
    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
    const parsing::RtpHeaderExtensionReader& headerExtensionReader,
    const std::shared_ptr<const parsing::RtpHeaderExtensionMap>& headerExtensionMap)
    : encodedMediaPacketTypes_(encodedMediaPacketTypes),
      extendedPayloadBuilderFactory_(extendedPayloadBuilderFactory),
      headerExtensionReader_(headerExtensionReader),
      headerExtensionMap_(headerExtensionMap) {}

template <typename T>
void PayloadSequenceNumberToHeaderExtensionFilter<T>::Print(std::ostream* stream) const {
    *stream << "PayloadSequenceNumberToHeaderExtensionFilter[encodedMediaPacketTypes=[";
    PrintTypes(*stream, encodedMediaPacketTypes_);
    *stream << "]]";
}

template <typename T>
void PayloadSequenceNumberToHeaderExtensionFilter<T>::ApplyFilter(T payload,
                                                                  const pipeline::MediaSinkHandler2<T>& sink) {
    bool drop = false;
    std::shared_ptr<pipeline::Payload> built = TryAddElement(PayloadOf(payload), &drop);
    if (drop) {
        return;
    }
    if (built == nullptr) {
        sink(std::forward<T>(payload));
        return;
    }
    Replace(std::forward<T>(payload), std::move(built), sink);
}

template <typename T>
std::shared_ptr<pipeline::Payload> PayloadSequenceNumberToHeaderExtensionFilter<T>::TryAddElement(
    const std::shared_ptr<pipeline::Payload>& payload, bool* drop) const {
    if (payload == nullptr || payload->GetMediaType() != pipeline::MediaType::kRtp) {
        return nullptr;
    }
    const pipeline::rtp::RtpPayloadInfo& info = payload->GetPayloadInfo().GetRtpInfo();
    if (encodedMediaPacketTypes_.count(info.type) == 0) {
        TAVRIN_DEBUG_ASSERT(false, "A rtp payload of type ["
                                       << static_cast<unsigned>(info.type) << "] other than the encoded media types ["
                                       << TypesText(encodedMediaPacketTypes_) << "] is encountered");
        return nullptr;
    }
    parsing::RtpHeaderExtensionBuilder builder(headerExtensionMap_);
    if (info.extensionHeaderSize != 0) {
        parsing::RtpHeaderExtension read;
        if (headerExtensionReader_.TryRead(memory::Buffer2View<const uint8_t*>(payload->GetBuffer2()),
                                           info.extensionHeaderSize, nullptr, &read)) {
            builder.WithHeaderExtension(std::move(read));
        } else {
            TAVRIN_DEBUG_ASSERT(false, "Unable to read header extension buffer ["
                                           << HeaderExtensionBytes::HexOfFirstBytes(*payload, info.extensionHeaderSize)
                                           << "] from payload [" << *payload << "]");
        }
    }
    builder.WithElement(sdp::HeaderExtensionElementDataType::kOriSeq, payload->GetSequenceNumber());
    parsing::RtpHeaderExtension extension;
    std::shared_ptr<pipeline::Payload> built;
    if (!builder.TryBuildHeaderExtension(&extension) || !extendedPayloadBuilderFactory_->CreateExtendedPayloadBuilder()
                                                             .WithPayload(payload)
                                                             .WithHeaderExtension(extension)
                                                             .TryBuildPayload(&built)) {
        TAVRIN_DEBUG_ASSERT(
            false, "Unable to build payload with updated header extension. Input payload [" << *payload << "]");
        *drop = true;
        return nullptr;
    }
    return built;
}

template class PayloadSequenceNumberToHeaderExtensionFilter<const std::shared_ptr<pipeline::Payload>&>;
template class PayloadSequenceNumberToHeaderExtensionFilter<pipeline::PayloadContainer&&>;

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
