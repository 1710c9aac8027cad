/*
 * Finds the index word in an SRTCP payload's footer, has RtcpCipherStage produce the clear data
 * and sends on a rebuilt RTCP payload. Other media types pass unchanged. The index comes from the
 * packet itself, so the filter keeps no state from one payload to the next.
 */
#include "Rtcp/DecryptingRtcpSource.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpIndex.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"
#include "Rtcp/RtcpCipherStage.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

DecryptingRtcpSource::DecryptingRtcpSource(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                           std::shared_ptr<rtp::RtpPayloadCryptographer> cryptographer,
                                           std::shared_ptr<rtp::RtpKeychain> keychain)
    : bufferFactory_(std::move(bufferFactory)),
      cryptographer_(std::move(cryptographer)),
      keychain_(std::move(keychain)) {}

void DecryptingRtcpSource::Print(std::ostream* stream) const {
    *stream << "DecryptingRtcpSource[]";
}

void DecryptingRtcpSource::ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kSrtcp) {
        sink(payload);
        return;
    }
    auto info = payload->GetPayloadInfo().GetRtcpInfo();
    const memory::Buffer2& data = payload->GetBuffer2();
    // The header is tested before the subtraction, which would otherwise wrap for a header longer
    // than the data. With 100 bytes and a header of 8, a footer of 4 to 92 passes.
    TAVRIN_CHECK(info.footerSizeInBytes >= 4 && info.headerSizeInBytes <= data.GetTotalSize() &&
                     info.footerSizeInBytes <= data.GetTotalSize() - info.headerSizeInBytes,
                 "An SRTCP payload of [" << data.GetTotalSize() << "] bytes needs its index word, but has header ["
                                         << info.headerSizeInBytes << "] and footer [" << info.footerSizeInBytes
                                         << "]");
    parsing::RtcpIndex index;
    // The word is the first thing in the footer, so its place does not depend on what follows it:
    // with 100 bytes and a footer of 14 it is read at offset 86.
    index.word = parsing::RtcpParsingUtilities::ReadUInt32(memory::Buffer2View<const uint8_t*>(data),
                                                           data.GetTotalSize() - info.footerSizeInBytes);
    memory::Buffer2 clear = RtcpCipherStage::Transform(*bufferFactory_, *cryptographer_, *keychain_, *payload,
                                                       index.GetSrtcpIndex(), false, index.GetEFlag());
    // The info must match the clear data, which has lost its trailer; a size left at 14 would make
    // later stages take the last 14 bytes of the message for a footer.
    info.footerSizeInBytes = 0;
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(std::move(clear))
        .WithMediaType(pipeline::MediaType::kRtcp)
        .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtcp));
    sink(builder.BuildPayloadWithMoving());
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
