#include "Platform/Apple/DecompressionSession.h"

#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformFaults.h"
#include "Platform/Apple/VideoFormatDescription.h"

#include <libyuv/convert_from.h>
#include <wels/codec_api.h>

#include <cstring>
#include <mutex>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {
namespace {

constexpr uint8_t kStartCode[] = {0x00, 0x00, 0x00, 0x01};

void AppendNalUnit(std::vector<uint8_t>& out, const uint8_t* data, size_t size) {
    out.insert(out.end(), kStartCode, kStartCode + sizeof(kStartCode));
    out.insert(out.end(), data, data + size);
}

void Destroy(ISVCDecoder* decoder) {
    decoder->Uninitialize();
    WelsDestroyDecoder(decoder);
}

// The decoder of the last session invalidated in good health, kept for the next session of the same
// parameter sets: a stream rebuilds its session at every key frame, and a new decoder costs a
// quarter of the decoding time at 720p.
class ParkedDecoder {
public:
    ~ParkedDecoder() { Park(nullptr, {}, {}); }

    void Park(ISVCDecoder* decoder, const std::vector<uint8_t>& sps, const std::vector<uint8_t>& pps) {
        ISVCDecoder* previous = nullptr;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            previous = decoder_;
            decoder_ = decoder;
            sps_ = sps;
            pps_ = pps;
        }
        if (previous != nullptr) {
            Destroy(previous);
        }
    }

    ISVCDecoder* TryTake(const std::vector<uint8_t>& sps, const std::vector<uint8_t>& pps) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (decoder_ == nullptr || sps != sps_ || pps != pps_) {
            return nullptr;
        }
        ISVCDecoder* decoder = decoder_;
        decoder_ = nullptr;
        return decoder;
    }

private:
    std::mutex mutex_;
    ISVCDecoder* decoder_ = nullptr;
    std::vector<uint8_t> sps_;
    std::vector<uint8_t> pps_;
};

ParkedDecoder& Parked() {
    static ParkedDecoder parked;
    return parked;
}

}  // namespace

OsStatus DecompressionSession::Create(const std::shared_ptr<const VideoFormatDescription>& formatDescription,
                                      uint32_t pixelFormat, std::shared_ptr<DecompressionSession>* out) {
    const OsStatus injected = PlatformFaults::sessionCreateStatus;
    if (injected != kNoError) {
        return injected;
    }
    if (out == nullptr || formatDescription == nullptr || pixelFormat != kPixelFormatNv12VideoRange) {
        return kSessionParameterError;
    }
    std::shared_ptr<DecompressionSession> session(new DecompressionSession(formatDescription));
    session->decoder_ =
        Parked().TryTake(formatDescription->GetSequenceParameterSet(), formatDescription->GetPictureParameterSet());
    if (session->decoder_ != nullptr) {
        // It has seen these parameter sets already.
        session->parameterSetsSent_ = true;
        *out = std::move(session);
        return kNoError;
    }
    if (WelsCreateDecoder(&session->decoder_) != 0 || session->decoder_ == nullptr) {
        return kSessionParameterError;
    }
    SDecodingParam parameters;
    std::memset(&parameters, 0, sizeof(parameters));
    parameters.eEcActiveIdc = ERROR_CON_DISABLE;
    parameters.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_DEFAULT;
    if (session->decoder_->Initialize(&parameters) != 0) {
        WelsDestroyDecoder(session->decoder_);
        session->decoder_ = nullptr;
        return kSessionParameterError;
    }
    int traceLevel = WELS_LOG_QUIET;
    session->decoder_->SetOption(DECODER_OPTION_TRACE_LEVEL, &traceLevel);
    *out = std::move(session);
    return kNoError;
}

DecompressionSession::DecompressionSession(const std::shared_ptr<const VideoFormatDescription>& formatDescription)
    : formatDescription_(formatDescription) {}

DecompressionSession::~DecompressionSession() {
    Invalidate();
}

void DecompressionSession::Invalidate() {
    if (decoder_ == nullptr) {
        return;
    }
    if (healthy_ && parameterSetsSent_) {
        Parked().Park(decoder_, formatDescription_->GetSequenceParameterSet(),
                      formatDescription_->GetPictureParameterSet());
    } else {
        Destroy(decoder_);
    }
    decoder_ = nullptr;
}

OsStatus DecompressionSession::WaitForAsynchronousFrames() {
    return decoder_ != nullptr ? kNoError : kInvalidSessionError;
}

bool DecompressionSession::TryToAnnexB(const uint8_t* sample, size_t size) {
    annexB_.clear();
    if (!parameterSetsSent_) {
        const auto& sps = formatDescription_->GetSequenceParameterSet();
        const auto& pps = formatDescription_->GetPictureParameterSet();
        AppendNalUnit(annexB_, sps.data(), sps.size());
        AppendNalUnit(annexB_, pps.data(), pps.size());
    }
    const auto prefix = static_cast<size_t>(formatDescription_->GetNalUnitHeaderLength());
    size_t offset = 0;
    while (offset < size) {
        if (size - offset < prefix) {
            return false;
        }
        size_t length = 0;
        for (size_t i = 0; i < prefix; ++i) {
            length = (length << 8) | sample[offset + i];
        }
        offset += prefix;
        if (length == 0 || length > size - offset) {
            return false;
        }
        AppendNalUnit(annexB_, sample + offset, length);
        offset += length;
    }
    return true;
}

std::shared_ptr<PixelBuffer> DecompressionSession::NextImage(uint32_t width, uint32_t height) {
    if (!pooledImage_ || pooledImage_.use_count() != 1 || pooledImage_->GetWidth() != width ||
        pooledImage_->GetHeight() != height) {
        pooledImage_ = std::make_shared<PixelBuffer>(width, height);
    }
    return pooledImage_;
}

OsStatus DecompressionSession::DecodeFrame(const uint8_t* sample, size_t size, uint32_t /*decodeFlags*/,
                                           const OutputHandler& handler) {
    const OsStatus injected = PlatformFaults::decodeCallStatus;
    if (injected != kNoError) {
        if (injected == kInvalidSessionError) {
            healthy_ = false;
            Invalidate();
        }
        return injected;
    }
    if (decoder_ == nullptr) {
        return kInvalidSessionError;
    }
    if (sample == nullptr || size == 0 || !TryToAnnexB(sample, size)) {
        handler(kVideoDecoderBadDataError, 0, nullptr, 0, 0);
        return kNoError;
    }
    parameterSetsSent_ = true;

    uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    SBufferInfo info;
    std::memset(&info, 0, sizeof(info));
    const DECODING_STATE state =
        decoder_->DecodeFrameNoDelay(annexB_.data(), static_cast<int>(annexB_.size()), planes, &info);
    const OsStatus pictureFault = PlatformFaults::pictureStatus;
    if (pictureFault != kNoError || state != dsErrorFree) {
        healthy_ = false;
        handler(pictureFault != kNoError ? pictureFault : kVideoDecoderBadDataError, 0, nullptr, 0, 0);
        return kNoError;
    }
    if (info.iBufferStatus != 1) {
        // The sample held part of a picture: the decoder keeps that part, so it is not parked for reuse.
        healthy_ = false;
        return kNoError;
    }
    const auto& system = info.UsrData.sSystemBuffer;
    auto image = NextImage(static_cast<uint32_t>(system.iWidth), static_cast<uint32_t>(system.iHeight));
    libyuv::I420ToNV12(planes[0], system.iStride[0], planes[1], system.iStride[1], planes[2], system.iStride[1],
                       image->GetPlaneMemory(0), static_cast<int>(image->GetBytesPerRowOfPlane(0)),
                       image->GetPlaneMemory(1), static_cast<int>(image->GetBytesPerRowOfPlane(1)), system.iWidth,
                       system.iHeight);
    handler(kNoError, 0, image, 0, 0);
    return kNoError;
}

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
