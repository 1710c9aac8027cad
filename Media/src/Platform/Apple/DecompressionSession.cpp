#include "Platform/Apple/DecompressionSession.h"

#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformFaults.h"
#include "Platform/Apple/VideoFormatDescription.h"

#include <libyuv/convert_from.h>
#include <wels/codec_api.h>

#include <algorithm>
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

// The decoder of the last session invalidated, kept for the next session: a stream rebuilds its
// session at every key frame, and a new decoder costs a quarter of the decoding time at 720p (it
// zeroes megabytes of bitstream buffers). A session of the same parameter sets takes a healthy one as
// it is; any other session, or one after a failed picture, sends its parameter sets first.
class ParkedDecoder {
public:
    struct Taken {
        ISVCDecoder* decoder = nullptr;
        // It has seen these parameter sets and decoded every picture since.
        bool setsSent = false;
    };

    void Park(ISVCDecoder* decoder, const std::vector<uint8_t>& sps, const std::vector<uint8_t>& pps, bool clean) {
        ISVCDecoder* previous = nullptr;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            previous = decoder_;
            decoder_ = decoder;
            sps_ = sps;
            pps_ = pps;
            clean_ = clean;
        }
        if (previous != nullptr) {
            Destroy(previous);
        }
    }

    Taken TryTake(const std::vector<uint8_t>& sps, const std::vector<uint8_t>& pps) {
        std::lock_guard<std::mutex> guard(mutex_);
        Taken taken;
        taken.decoder = decoder_;
        taken.setsSent = decoder_ != nullptr && clean_ && sps == sps_ && pps == pps_;
        decoder_ = nullptr;
        return taken;
    }

private:
    std::mutex mutex_;
    ISVCDecoder* decoder_ = nullptr;
    std::vector<uint8_t> sps_;
    std::vector<uint8_t> pps_;
    bool clean_ = false;
};

// Never destroyed: a session invalidated by a thread still running at exit parks its decoder here.
ParkedDecoder& Parked() {
    static ParkedDecoder* const parked = new ParkedDecoder();
    return *parked;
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
    // The decoder comes with the first sample: a session rebuilt before it decodes anything (parameter
    // sets repeated, a picture that never completes) costs no decoder.
    out->reset(new DecompressionSession(formatDescription));
    return kNoError;
}

bool DecompressionSession::TryStartDecoder() {
    const auto parked =
        Parked().TryTake(formatDescription_->GetSequenceParameterSet(), formatDescription_->GetPictureParameterSet());
    if (parked.decoder != nullptr) {
        decoder_ = parked.decoder;
        parameterSetsSent_ = parked.setsSent;
        return true;
    }
    if (WelsCreateDecoder(&decoder_) != 0 || decoder_ == nullptr) {
        decoder_ = nullptr;
        return false;
    }
    SDecodingParam parameters;
    std::memset(&parameters, 0, sizeof(parameters));
    parameters.eEcActiveIdc = ERROR_CON_DISABLE;
    parameters.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_DEFAULT;
    if (decoder_->Initialize(&parameters) != 0) {
        WelsDestroyDecoder(decoder_);
        decoder_ = nullptr;
        return false;
    }
    int traceLevel = WELS_LOG_QUIET;
    decoder_->SetOption(DECODER_OPTION_TRACE_LEVEL, &traceLevel);
    return true;
}

DecompressionSession::DecompressionSession(const std::shared_ptr<const VideoFormatDescription>& formatDescription)
    : formatDescription_(formatDescription) {}

DecompressionSession::~DecompressionSession() {
    Invalidate();
}

void DecompressionSession::Invalidate() {
    invalidated_ = true;
    if (decoder_ == nullptr) {
        return;
    }
    if (holdsPartOfAPicture_) {
        Destroy(decoder_);
    } else {
        Parked().Park(decoder_, formatDescription_->GetSequenceParameterSet(),
                      formatDescription_->GetPictureParameterSet(), healthy_ && parameterSetsSent_);
    }
    decoder_ = nullptr;
}

OsStatus DecompressionSession::WaitForAsynchronousFrames() {
    return invalidated_ ? kInvalidSessionError : kNoError;
}

OsStatus DecompressionSession::FinishDelayedFrames(const OutputHandler& handler) {
    if (invalidated_) {
        return kInvalidSessionError;
    }
    if (decoder_ == nullptr) {
        return kNoError;
    }
    int remaining = 0;
    decoder_->GetOption(DECODER_OPTION_NUM_OF_FRAMES_REMAINING_IN_BUFFER, &remaining);
    for (int attempt = 0; attempt <= std::max(remaining, 0) + 1; ++attempt) {
        uint8_t* planes[3] = {nullptr, nullptr, nullptr};
        SBufferInfo info;
        std::memset(&info, 0, sizeof(info));
        decoder_->FlushFrame(planes, &info);
        if (info.iBufferStatus != 1) {
            break;
        }
        DeliverImage(planes, info, handler);
    }
    return kNoError;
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
            holdsPartOfAPicture_ = true;
            Invalidate();
        }
        return injected;
    }
    if (invalidated_) {
        return kInvalidSessionError;
    }
    if (sample == nullptr || size == 0 || !TryToAnnexB(sample, size)) {
        handler(kVideoDecoderBadDataError, 0, nullptr, 0, 0);
        return kNoError;
    }
    if (decoder_ == nullptr) {
        if (!TryStartDecoder()) {
            return kSessionParameterError;
        }
        if (parameterSetsSent_) {
            // A parked decoder that has them: the sample goes without them.
            TryToAnnexB(sample, size);
        }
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
        // A whole picture held back for reordering (a stream whose profile allows it, though it may have no
        // B pictures) comes out with its own sample, in decoding order, as the platform's session gives it
        // without temporal processing; held, it would be lost with the decoder or go out with a later sample.
        int held = 0;
        decoder_->GetOption(DECODER_OPTION_NUM_OF_FRAMES_REMAINING_IN_BUFFER, &held);
        if (held > 0) {
            planes[0] = planes[1] = planes[2] = nullptr;
            std::memset(&info, 0, sizeof(info));
            decoder_->FlushFrame(planes, &info);
        }
    }
    if (info.iBufferStatus != 1) {
        // The sample held part of a picture: the decoder keeps that part, so it is not parked for reuse.
        holdsPartOfAPicture_ = true;
        return kNoError;
    }
    DeliverImage(planes, info, handler);
    return kNoError;
}

void DecompressionSession::DeliverImage(uint8_t** planes, const SBufferInfo& info, const OutputHandler& handler) {
    const auto& system = info.UsrData.sSystemBuffer;
    auto image = NextImage(static_cast<uint32_t>(system.iWidth), static_cast<uint32_t>(system.iHeight));
    libyuv::I420ToNV12(planes[0], system.iStride[0], planes[1], system.iStride[1], planes[2], system.iStride[1],
                       image->GetPlaneMemory(0), static_cast<int>(image->GetBytesPerRowOfPlane(0)),
                       image->GetPlaneMemory(1), static_cast<int>(image->GetBytesPerRowOfPlane(1)), system.iWidth,
                       system.iHeight);
    handler(kNoError, 0, image, 0, 0);
}

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
