/*
 * Swaps the formats in a session description by editing a builder that the constructor loads with
 * the original. The section count is there for the caller to check first, since the rewrite edits
 * the first section without looking for others. The edits stay in the builder, so a later rewrite
 * on the same object starts from the result of the earlier one.
 */
#include "Stream/Transcoder/TranscoderSdpRewriter.h"

#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpAttributeLineValueContent.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpLineFactory.h"
#include "Protocol/Sdp/SdpMediaBuilder.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpMediaPayloadFormats.h"
#include "Protocol/Sdp/SdpRtpMapAttributeValue.h"

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {

boost::optional<protocol::sdp::PayloadTypeStruct> TranscoderSdpRewriter::TryGetRow(
    std::initializer_list<const Table*> tables, pipeline::MediaProtocol protocol) {
    // Tables are searched in the order given, so when two hold the same protocol the earlier one
    // wins.
    for (const Table* table : tables) {
        const auto row = table->find(protocol);
        if (row != table->end()) {
            return row->second;
        }
    }
    return boost::none;
}

TranscoderSdpRewriter::TranscoderSdpRewriter(const std::shared_ptr<protocol::sdp::SdpBuilderFactory>& builderFactory,
                                             const std::shared_ptr<protocol::sdp::SdpLineFactory>& lineFactory,
                                             const std::shared_ptr<protocol::sdp::Sdp>& sdp)
    : lineFactory_(lineFactory), builder_(builderFactory->CreateSdpBuilder()) {
    builder_->WithSdp(sdp);
}

size_t TranscoderSdpRewriter::GetMediaSectionCount() const {
    return builder_->GetSdpMediaBuilders().size();
}

bool TranscoderSdpRewriter::TryRewrite(const std::vector<Format>& formats, uint32_t clockRate,
                                       std::shared_ptr<protocol::sdp::Sdp>* result) const {
    using namespace protocol::sdp;
    // Needs at least one media section; VideoFactory refuses any count but 1 before it calls this.
    const auto builders = builder_->GetSdpMediaBuilders();
    const auto media = builders.begin()->second;
    // The old rtpmap lines go before the new ones are added, or the input's payload types would
    // still be described beside those of the output.
    media->TryWithoutAttributeLines(SdpAttributeValueType::kRtpMap);
    std::vector<SdpRtpPayloadType> payloadTypes;
    for (const auto& format : formats) {
        media->AddLineValue(lineFactory_->CreateSdpAttributeLineValue(SdpAttributeLineValueContent{
            SdpAttributeValueType::kRtpMap,
            std::make_shared<SdpRtpMapAttributeValue>(format.first, pipeline::ToCString(format.second), format.second,
                                                      clockRate, boost::none),
            boost::none}));
        // Collected in the same loop as the rtpmap lines, so the media line and the attributes
        // name the same payload types in the same order.
        payloadTypes.push_back(format.first);
    }
    const auto current = media->GetMediaLineValue();
    media->WithMediaLineValue(std::make_shared<SdpMediaLineValue>(
        SdpMediaLineValueContent{current->GetMedia(), current->GetPort(), current->GetNumberOfPorts(),
                                 current->GetProtocol(), SdpMediaPayloadFormats(payloadTypes), boost::none}));
    // A build that reports success but leaves a null description counts as a failure too.
    return builder_->TryBuildSdp(result) && *result;
}

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
