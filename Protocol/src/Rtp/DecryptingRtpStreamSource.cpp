#include "Rtp/DecryptingRtpStreamSource.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/InputDropCounter.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"
#include "Rtcp/RtcpSessionKeys.h"

#include <atomic>
#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtp {

using Label = protocol::crypto::RtpKeyDerivationLabelType;

namespace {

system::InputDropCounter shortPacketDrops("srtp-truncated");

}  // namespace

DecryptingRtpStreamSource::DecryptingRtpStreamSource(
    const std::shared_ptr<RtpPayloadCryptographerFactory>& cryptographerFactory,
    const std::shared_ptr<RtpRolloverCounter>& rolloverCounter,
    const std::shared_ptr<RtpKeychainProvider>& keychainProvider,
    const std::shared_ptr<memory::BufferFactory>& bufferFactory, const std::shared_ptr<logging::Logger>& logger)
    : cryptographerFactory_(cryptographerFactory),
      rolloverCounter_(rolloverCounter),
      keychainProvider_(keychainProvider),
      bufferFactory_(bufferFactory),
      logger_(logger) {}

bool DecryptingRtpStreamSource::IsSoleHolder(const std::shared_ptr<pipeline::Payload>& payload) {
    const memory::Buffer2& data = payload->GetBuffer2();
    if (payload.use_count() != 1 || data.GetNumberOfFragments() != 1 || data.GetFragment(0).data.use_count() != 1) {
        return false;
    }
    // A holder that let go on another thread is done with the bytes before they are written.
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}

void DecryptingRtpStreamSource::ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kSrtp) {
        sink(payload);
        return;
    }
    const pipeline::rtp::RtpPayloadInfo& info = payload->GetPayloadInfo().GetRtpInfo();
    const memory::Buffer2& data = payload->GetBuffer2();
    const uint64_t size = data.GetTotalSize();
    const uint64_t overhead = uint64_t{info.headerSize} + info.extensionHeaderSize + info.footerSize;
    // Checked here too, so a packet shorter than its header and footer can never make a negative length.
    if (size < overhead) {
        TAVRIN_DROP_INPUT_TO(logger_, shortPacketDrops)
            << "Dropping an SRTP packet of [" << size << "] bytes, shorter than its header, extension and footer ["
            << overhead << "]";
        return;
    }

    if (!cryptographer_) {
        const auto& keychain = keychainProvider_->GetRtpKeychain();
        keychain->EnsureCalculatorIsInitialized();
        cryptographer_ = cryptographerFactory_->CreateRtpPayloadCryptographer(keychain->GetProtectionProfile());
    }
    const auto& keychain = keychainProvider_->GetRtpKeychain();
    rolloverCounter_->AssertInitialized();
    const uint64_t index = rolloverCounter_->GetPacketIndex();
    if (keychain != keyedKeychain_ || (index >> keychain->GetBatchShiftAmount()) != 0) {
        TakeKeys(keychain, index);
    }
    const memory::Buffer2& salt = *salt_;
    const memory::Buffer2& key = *key_;

    const size_t encryptedOffset = info.headerSize + info.extensionHeaderSize;
    const size_t encryptedLength = size - overhead;
    const parsing::RtpSsrc ssrc(static_cast<uint32_t>(payload->GetPayloadIdentifier().GetValue()));
    pipeline::rtp::RtpPayloadInfo decrypted = info;
    decrypted.headerSize = 0;
    decrypted.footerSize = 0;
    if (!IsSoleHolder(payload)) {
        memory::Buffer2 plain = cryptographer_->DecryptPacket(
            memory::Buffer2View<const uint8_t*>(data, encryptedOffset, encryptedLength), ssrc, index,
            memory::Buffer2View<const uint8_t*>(key), memory::Buffer2View<const uint8_t*>(salt));
        PassRebuilt(payload,
                    info.extensionHeaderSize == 0
                        ? std::move(plain)
                        : bufferFactory_->CreateBuffer2(memory::Buffer2(memory::Buffer2View<const uint8_t*>(
                                                            data, info.headerSize, info.extensionHeaderSize)),
                                                        std::move(plain)),
                    decrypted, sink);
        return;
    }
    // No one else sees these bytes: decrypted where they lie, the extension and the plain text that
    // follows it are the media, in the datagram's own block.
    cryptographer_->DecryptPacketInPlace(memory::Buffer2View<uint8_t*>(data, encryptedOffset, encryptedLength), ssrc,
                                         index, memory::Buffer2View<const uint8_t*>(key),
                                         memory::Buffer2View<const uint8_t*>(salt));
    const size_t mediaLength = info.extensionHeaderSize + encryptedLength;
    const memory::BufferFragment& fragment = data.GetFragment(0);
    if (!pipeline::PayloadRewriter::CanRewrite(payload)) {
        PassRebuilt(payload,
                    memory::Buffer2(memory::BufferFragment(fragment.data, fragment.capacity, mediaLength,
                                                           fragment.offset + info.headerSize)),
                    decrypted, sink);
        return;
    }
    pipeline::PayloadRewriter rewriter(payload);
    if (mediaLength == 0) {
        // Empty media keeps a slot of its own in the block, as a rebuilt payload's does.
        rewriter.WithMediaData(memory::Buffer2(
            memory::BufferFragment(fragment.data, fragment.capacity, 0, fragment.offset + info.headerSize)));
    } else {
        // The payload itself shrinks to its media: the block stays where it is, its count untouched.
        memory::Buffer2& own = rewriter.GetMediaData();
        own.AssignSlice(own, info.headerSize, mediaLength);
    }
    rewriter.WithMediaType(pipeline::MediaType::kRtp)
        .WithPayloadInfo(pipeline::PayloadInfo(decrypted, pipeline::MediaType::kRtp));
    sink(payload);
}

void DecryptingRtpStreamSource::TakeKeys(const std::shared_ptr<RtpKeychain>& keychain, uint64_t index) {
    // Each label's key has a slot of its own, derived once per batch: deriving the second leaves the
    // first where it is.
    salt_ = &rtcp::RtcpSessionKeys::GetKey(*keychain, Label::SrtpSalting, index);
    key_ = &rtcp::RtcpSessionKeys::GetKey(*keychain, Label::SrtpEncryption, index);
    keyedKeychain_ = keychain;
}

void DecryptingRtpStreamSource::PassRebuilt(const std::shared_ptr<pipeline::Payload>& payload, memory::Buffer2&& media,
                                            const pipeline::rtp::RtpPayloadInfo& decrypted,
                                            const pipeline::MediaSinkHandler2<Flow>& sink) {
    pipeline::PayloadBuilder builder;
    builder.WithPayload(payload, std::move(media))
        .WithMediaType(pipeline::MediaType::kRtp)
        .WithPayloadInfo(pipeline::PayloadInfo(decrypted, pipeline::MediaType::kRtp));
    sink(builder.BuildPayloadWithMoving());
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
