#include "Rtcp/PayloadIndexAddingRtcpDestination.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpIndex.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

PayloadIndexAddingRtcpDestination::PayloadIndexAddingRtcpDestination(
    bool encrypted, std::shared_ptr<const memory::BufferFactory> bufferFactory,
    std::shared_ptr<const parsing::RtcpIndexWriter> indexWriter)
    : encrypted_(encrypted), bufferFactory_(std::move(bufferFactory)), indexWriter_(std::move(indexWriter)) {}

void PayloadIndexAddingRtcpDestination::Print(std::ostream* stream) const {
    *stream << "PayloadIndexAddingRtcpDestination[Encrypted=" << encrypted_ << "]";
}

void PayloadIndexAddingRtcpDestination::ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) {
    const auto type = payload->GetMediaType();
    if (type != pipeline::MediaType::kRtcp && type != pipeline::MediaType::kSrtcp) {
        sink(payload);
        return;
    }
    auto info = payload->GetPayloadInfo().GetRtcpInfo();
    TAVRIN_CHECK_AT_LEVEL(info.footerSizeInBytes == 0, logging::LogLevel::Warn,
                          "There shouldn't be a footer, but there are [" << info.footerSizeInBytes
                                                                         << "] bytes of footer in the payload.");
    const uint64_t sequenceNumber = payload->GetSequenceNumber();
    if (sequenceNumber > parsing::RtcpIndex::kMaximumIndex) {
        TAVRIN_DEBUG_ASSERT(false, "SRTCP index [" << sequenceNumber << "] is above ["
                                                   << parsing::RtcpIndex::kMaximumIndex << "]; packet dropped.");
        return;
    }
    parsing::RtcpIndex index;
    index.word = static_cast<uint32_t>(sequenceNumber) | (encrypted_ ? parsing::RtcpIndex::kEFlag : 0);
    memory::Buffer2 word = bufferFactory_->CreateBuffer2ForOverwrite(4, bufferFactory_->CalculateBufferCapacity(4));
    indexWriter_->AddToBuffer(index, memory::Buffer2View<uint8_t*>(word), 0);
    info.footerSizeInBytes = 4;
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(bufferFactory_->CreateBuffer2(payload->GetBuffer2(), word))
        .WithPayloadInfo(pipeline::PayloadInfo(info, type));
    sink(builder.BuildPayloadWithMoving());
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
