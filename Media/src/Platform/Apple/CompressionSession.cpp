#include "Platform/Apple/CompressionSession.h"

#include "Platform/Apple/BlockBuffer.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformFaults.h"
#include "Platform/Apple/SampleBuffer.h"
#include "Platform/Apple/VideoFormatDescription.h"

#include <wels/codec_api.h>

#include <cstring>
#include <limits>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {
namespace {

constexpr uint8_t kSequenceParameterSet = 7;
constexpr uint8_t kPictureParameterSet = 8;

// The NAL unit without its Annex B start code.
void StripStartCode(const uint8_t*& unit, int& size) {
    while (size > 0 && *unit == 0) {
        ++unit;
        --size;
    }
    if (size > 0 && *unit == 1) {
        ++unit;
        --size;
    }
}

}  // namespace

OsStatus CompressionSession::Create(int32_t width, int32_t height, std::unique_ptr<CompressionSession>* out) {
    const OsStatus fault = PlatformFaults::sessionCreateStatus.load();
    if (fault != kNoError) {
        return fault;
    }
    if (out == nullptr || width < 16 || height < 16 || width % 2 != 0 || height % 2 != 0) {
        return kSessionParameterError;
    }
    ISVCEncoder* encoder = nullptr;
    if (WelsCreateSVCEncoder(&encoder) != 0 || encoder == nullptr) {
        return kSessionParameterError;
    }
    out->reset(new CompressionSession(width, height, encoder));
    return kNoError;
}

CompressionSession::CompressionSession(int32_t width, int32_t height, ISVCEncoder* encoder)
    : width_(width), height_(height), encoder_(encoder) {}

CompressionSession::~CompressionSession() {
    Invalidate();
    WelsDestroySVCEncoder(encoder_);
}

OsStatus CompressionSession::SetExpectedFrameRate(int32_t framesPerSecond) {
    if (invalidated_) {
        return kInvalidSessionError;
    }
    if (framesPerSecond <= 0) {
        return kSessionParameterError;
    }
    framesPerSecond_ = framesPerSecond;
    if (prepared_) {
        float rate = static_cast<float>(framesPerSecond);
        encoder_->SetOption(ENCODER_OPTION_FRAME_RATE, &rate);
    }
    return kNoError;
}

OsStatus CompressionSession::SetAverageBitRate(int32_t bitsPerSecond) {
    if (invalidated_) {
        return kInvalidSessionError;
    }
    if (bitsPerSecond <= 0) {
        return kSessionParameterError;
    }
    bitsPerSecond_ = bitsPerSecond;
    if (prepared_) {
        SBitrateInfo info{};
        info.iLayer = SPATIAL_LAYER_ALL;
        info.iBitrate = bitsPerSecond;
        encoder_->SetOption(ENCODER_OPTION_BITRATE, &info);
    }
    return kNoError;
}

OsStatus CompressionSession::PrepareToEncodeFrames() {
    if (invalidated_) {
        return kInvalidSessionError;
    }
    if (prepared_) {
        return kNoError;
    }
    SEncParamExt parameters;
    if (encoder_->GetDefaultParams(&parameters) != 0) {
        return kSessionParameterError;
    }
    parameters.iUsageType = CAMERA_VIDEO_REAL_TIME;
    parameters.iPicWidth = width_;
    parameters.iPicHeight = height_;
    parameters.iTargetBitrate = bitsPerSecond_;
    parameters.iRCMode = RC_BITRATE_MODE;
    parameters.fMaxFrameRate = static_cast<float>(framesPerSecond_);
    parameters.iSpatialLayerNum = 1;
    auto& layer = parameters.sSpatialLayers[0];
    layer.iVideoWidth = width_;
    layer.iVideoHeight = height_;
    layer.fFrameRate = static_cast<float>(framesPerSecond_);
    layer.iSpatialBitrate = bitsPerSecond_;
    layer.uiProfileIdc = PRO_BASELINE;
    parameters.uiIntraPeriod = std::numeric_limits<uint32_t>::max();
    parameters.eSpsPpsIdStrategy = CONSTANT_ID;
    parameters.bEnableFrameSkip = false;
    if (encoder_->InitializeExt(&parameters) != 0) {
        return kSessionParameterError;
    }
    int format = videoFormatI420;
    encoder_->SetOption(ENCODER_OPTION_DATAFORMAT, &format);
    prepared_ = true;
    return kNoError;
}

OsStatus CompressionSession::EncodeFrame(PixelBuffer& picture, int64_t presentationTimeUs, bool forceKeyFrame,
                                         const OutputHandler& handler) {
    if (invalidated_) {
        return kInvalidSessionError;
    }
    const OsStatus prepared = PrepareToEncodeFrames();
    if (prepared != kNoError) {
        return prepared;
    }
    if (picture.GetWidth() < static_cast<size_t>(width_) || picture.GetHeight() < static_cast<size_t>(height_)) {
        return kSessionParameterError;
    }
    const OsStatus locked = picture.LockBaseAddress(0);
    if (locked != kNoError) {
        return locked;
    }
    // OpenH264 takes planar 4:2:0: the interleaved chroma plane is split.
    const size_t chromaWidth = static_cast<size_t>(width_) / 2;
    const size_t chromaHeight = static_cast<size_t>(height_) / 2;
    std::vector<uint8_t> chroma(chromaWidth * chromaHeight * 2);
    const uint8_t* interleaved = picture.GetBaseAddressOfPlane(1);
    const size_t interleavedStride = picture.GetBytesPerRowOfPlane(1);
    for (size_t row = 0; row < chromaHeight; ++row) {
        const uint8_t* source = interleaved + row * interleavedStride;
        uint8_t* u = chroma.data() + row * chromaWidth;
        uint8_t* v = u + chromaWidth * chromaHeight;
        for (size_t column = 0; column < chromaWidth; ++column) {
            u[column] = source[2 * column];
            v[column] = source[2 * column + 1];
        }
    }
    SSourcePicture source{};
    source.iColorFormat = videoFormatI420;
    source.iPicWidth = width_;
    source.iPicHeight = height_;
    source.iStride[0] = static_cast<int>(picture.GetBytesPerRowOfPlane(0));
    source.iStride[1] = source.iStride[2] = static_cast<int>(chromaWidth);
    source.pData[0] = picture.GetBaseAddressOfPlane(0);
    source.pData[1] = chroma.data();
    source.pData[2] = chroma.data() + chromaWidth * chromaHeight;
    source.uiTimeStamp = presentationTimeUs / 1000;
    if (forceKeyFrame) {
        encoder_->ForceIntraFrame(true, -1);
    }
    SFrameBSInfo info{};
    const int result = encoder_->EncodeFrame(&source, &info);
    picture.UnlockBaseAddress(0);
    if (result != 0) {
        return kSessionParameterError;
    }

    const OsStatus outputFault = PlatformFaults::pictureStatus.load();
    if (outputFault != kNoError) {
        handler(outputFault, nullptr);
        return kNoError;
    }
    if (info.eFrameType == videoFrameTypeSkip || info.eFrameType == videoFrameTypeInvalid) {
        handler(kNoError, nullptr);
        return kNoError;
    }
    std::vector<uint8_t> data;
    std::vector<uint8_t> sps;
    std::vector<uint8_t> pps;
    for (int i = 0; i < info.iLayerNum; ++i) {
        const auto& layer = info.sLayerInfo[i];
        const uint8_t* unit = layer.pBsBuf;
        for (int n = 0; n < layer.iNalCount; ++n) {
            const uint8_t* start = unit;
            int size = layer.pNalLengthInByte[n];
            unit += size;
            StripStartCode(start, size);
            if (size <= 0) {
                continue;
            }
            const uint8_t type = start[0] & 0x1F;
            if (type == kSequenceParameterSet) {
                sps.assign(start, start + size);
            } else if (type == kPictureParameterSet) {
                pps.assign(start, start + size);
            } else {
                const auto length = static_cast<uint32_t>(size);
                const uint8_t prefix[] = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                                          static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
                data.insert(data.end(), prefix, prefix + 4);
                data.insert(data.end(), start, start + size);
            }
        }
    }
    if (!sps.empty() && !pps.empty()) {
        const uint8_t* sets[] = {sps.data(), pps.data()};
        const size_t sizes[] = {sps.size(), pps.size()};
        VideoFormatDescription::CreateFromH264ParameterSets(sets, sizes, 2, 4, &formatDescription_);
    }
    const bool sync = info.eFrameType == videoFrameTypeIDR;
    const SampleBuffer sample(std::make_shared<BlockBuffer>(std::vector<std::vector<uint8_t>>{std::move(data)}),
                              formatDescription_, !sync);
    handler(kNoError, &sample);
    return kNoError;
}

void CompressionSession::Invalidate() {
    if (prepared_ && !invalidated_) {
        encoder_->Uninitialize();
    }
    invalidated_ = true;
}

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
