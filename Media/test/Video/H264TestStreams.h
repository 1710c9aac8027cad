#pragma once

// Helpers for H.264 tests: a bit writer for hand-made syntax, an Annex B splitter that knows nothing
// of our code, streams made with ffmpeg, and ffmpeg's own trace of every header field.

#include "Media/Video/FrameCropping.h"
#include "Media/Video/H264NalUnitType.h"

#include "CommonTest/ExternalProcess.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <gtest/gtest.h>
#include <wels/codec_api.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace test {

using Bytes = std::vector<uint8_t>;

// Writes syntax elements most significant bit first.
class BitWriter {
public:
    BitWriter& Bits(uint64_t value, size_t count) {
        for (size_t i = count; i > 0; --i) {
            bits_.push_back(((value >> (i - 1)) & 1) != 0);
        }
        return *this;
    }
    BitWriter& Flag(bool value) { return Bits(value ? 1 : 0, 1); }
    BitWriter& Ue(uint64_t value) {
        const uint64_t code = value + 1;
        size_t width = 0;
        while ((code >> width) > 1) {
            ++width;
        }
        return Bits(0, width).Bits(code, width + 1);
    }
    BitWriter& Se(int64_t value) {
        return Ue(value > 0 ? static_cast<uint64_t>(2 * value - 1) : static_cast<uint64_t>(-2 * value));
    }
    size_t BitCount() const { return bits_.size(); }

    // The bits padded with zeros to whole bytes, emulation-prevention bytes inserted.
    Bytes ToRbspWithEmulationPrevention(bool stopBit = true) const {
        std::vector<bool> bits = bits_;
        if (stopBit) {
            bits.push_back(true);
        }
        while (bits.size() % 8 != 0) {
            bits.push_back(false);
        }
        Bytes out;
        size_t zeros = 0;
        for (size_t i = 0; i < bits.size(); i += 8) {
            uint8_t byte = 0;
            for (size_t j = 0; j < 8; ++j) {
                byte = static_cast<uint8_t>(byte << 1 | (bits[i + j] ? 1 : 0));
            }
            if (zeros >= 2 && byte <= 3) {
                out.push_back(0x03);
                zeros = 0;
            }
            out.push_back(byte);
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        return out;
    }

private:
    std::vector<bool> bits_;
};

// The elements of a sequence parameter set that a test varies.
struct SpsFields {
    uint32_t profileIdc = 66;
    uint32_t id = 0;
    uint32_t chromaFormatIdc = 1;
    bool separateColourPlane = false;
    bool scalingLists = false;
    uint32_t log2MaxFrameNumMinus4 = 0;
    uint32_t pocType = 0;
    uint32_t pocLsbMinus4 = 2;
    bool deltaAlwaysZero = false;
    std::vector<int> refFrameOffsets;
    uint32_t widthMbsMinus1 = 19;
    uint32_t heightMapUnitsMinus1 = 14;
    bool frameMbsOnly = true;
    bool cropping = false;
    FrameCropping crop;
};

inline BitWriter WriteSps(const SpsFields& f) {
    BitWriter w;
    w.Bits(f.profileIdc, 8).Bits(0, 8).Bits(30, 8).Ue(f.id);
    const bool highProfile = f.profileIdc == 100 || f.profileIdc == 244 || f.profileIdc == 110;
    if (highProfile) {
        w.Ue(f.chromaFormatIdc);
        if (f.chromaFormatIdc == 3) {
            w.Flag(f.separateColourPlane);
        }
        w.Ue(0).Ue(0).Flag(false).Flag(f.scalingLists);
        if (f.scalingLists) {
            for (int i = 0; i < (f.chromaFormatIdc == 3 ? 12 : 8); ++i) {
                const bool present = i % 3 == 0;
                w.Flag(present);
                if (present) {
                    // A list that ends early (delta -8 makes nextScale 0) and one that runs in full.
                    if (i == 0) {
                        w.Se(-8);
                    } else {
                        for (int j = 0; j < (i < 6 ? 16 : 64); ++j) {
                            w.Se(j % 2 == 0 ? 3 : -2);
                        }
                    }
                }
            }
        }
    }
    w.Ue(f.log2MaxFrameNumMinus4).Ue(f.pocType);
    if (f.pocType == 0) {
        w.Ue(f.pocLsbMinus4);
    } else if (f.pocType == 1) {
        w.Flag(f.deltaAlwaysZero).Se(-1).Se(2).Ue(f.refFrameOffsets.size());
        for (int offset : f.refFrameOffsets) {
            w.Se(offset);
        }
    }
    w.Ue(1).Flag(false).Ue(f.widthMbsMinus1).Ue(f.heightMapUnitsMinus1).Flag(f.frameMbsOnly);
    if (!f.frameMbsOnly) {
        w.Flag(true);
    }
    w.Flag(true).Flag(f.cropping);
    if (f.cropping) {
        w.Ue(f.crop.leftOffset).Ue(f.crop.rightOffset).Ue(f.crop.topOffset).Ue(f.crop.bottomOffset);
    }
    w.Flag(false);  // vui_parameters_present_flag, never read
    return w;
}

// The elements of a slice header that a test varies, written for the given parameter sets.
struct SliceFields {
    uint32_t firstMb = 0;
    uint32_t sliceType = 7;
    uint32_t ppsId = 0;
    uint32_t colourPlane = 0;
    uint32_t frameNum = 0;
    bool fieldPic = false;
    bool bottomField = false;
    uint32_t idrPicId = 0;
    uint32_t pocLsb = 0;
    int32_t deltaBottom = 0;
    int32_t delta0 = 0;
    int32_t delta1 = 0;
};

inline Bytes WriteSlice(const SpsFields& sps, bool bottomFieldPicOrderPresent, H264NalUnitType type,
                        const SliceFields& f) {
    BitWriter w;
    w.Ue(f.firstMb).Ue(f.sliceType).Ue(f.ppsId);
    if (sps.separateColourPlane) {
        w.Bits(f.colourPlane, 2);
    }
    w.Bits(f.frameNum, sps.log2MaxFrameNumMinus4 + 4);
    if (!sps.frameMbsOnly) {
        w.Flag(f.fieldPic);
        if (f.fieldPic) {
            w.Flag(f.bottomField);
        }
    }
    if (type == H264NalUnitType::kCodedSliceIdr) {
        w.Ue(f.idrPicId);
    }
    const bool bottomPresent = bottomFieldPicOrderPresent && !f.fieldPic;
    if (sps.pocType == 0) {
        w.Bits(f.pocLsb, sps.pocLsbMinus4 + 4);
        if (bottomPresent) {
            w.Se(f.deltaBottom);
        }
    }
    if (sps.pocType == 1 && !sps.deltaAlwaysZero) {
        w.Se(f.delta0);
        if (bottomPresent) {
            w.Se(f.delta1);
        }
    }
    // Some elements that follow and are not read.
    w.Ue(3).Se(-4).Flag(true);
    return w.ToRbspWithEmulationPrevention();
}

// A video payload of the given bytes (an exact-size copy) and video info.
inline std::shared_ptr<pipeline::Payload> MakeVideoPayload(
    const Bytes& bytes, uint8_t marker, int64_t frameNumber = -1,
    pipeline::MediaProtocol protocol = pipeline::MediaProtocol::kH264, uint64_t sequenceNumber = 0) {
    const memory::BufferFactory factory;
    auto buffer = factory.CreateBuffer(bytes.size(), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        buffer->SetBytesAsIntegralType<uint8_t>(i, bytes[i]);
    }
    pipeline::video::VideoPayloadInfo info;
    info.marker = static_cast<pipeline::video::VideoMediaMarker>(marker);
    info.frameNumber = frameNumber;
    pipeline::PayloadBuilder builder;
    return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
        .WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(protocol)
        .WithSequenceNumber(sequenceNumber)
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayload();
}

// NAL units of an Annex B stream, start codes removed, split at every 00 00 01.
inline std::vector<Bytes> SplitAnnexB(const std::string& stream) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            starts.push_back(i);
        }
    }
    std::vector<Bytes> units;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t begin = starts[k] + 3;
        size_t end = k + 1 < starts.size() ? starts[k + 1] : stream.size();
        // trailing_zero_8bits and the first zero of a four-byte start code.
        while (k + 1 < starts.size() && end > begin && stream[end - 1] == 0) {
            --end;
        }
        units.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(begin),
                           stream.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return units;
}

// An H.264 elementary stream from ffmpeg's lavfi sources; options go between the source and the output.
inline std::string EncodeWithFfmpeg(const std::vector<std::string>& options) {
    std::vector<std::string> arguments{"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"-f", "h264", "-"});
    const auto result = tavrin::test::ExternalProcess::Run(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
}

// An Annex B stream that OpenH264 itself writes for a moving test picture: baseline, the given
// number of slices per picture and an IDR picture every intraPeriod frames (0: only the first).
inline std::string EncodeWithOpenH264(int width, int height, int frames, int slices, int intraPeriod) {
    ISVCEncoder* encoder = nullptr;
    EXPECT_EQ(WelsCreateSVCEncoder(&encoder), 0);
    if (encoder == nullptr) {
        return {};
    }
    SEncParamExt parameters;
    std::memset(&parameters, 0, sizeof(parameters));
    encoder->GetDefaultParams(&parameters);
    parameters.iUsageType = CAMERA_VIDEO_REAL_TIME;
    parameters.iPicWidth = width;
    parameters.iPicHeight = height;
    parameters.iTargetBitrate = 500000;
    parameters.iRCMode = RC_BITRATE_MODE;
    parameters.fMaxFrameRate = 25;
    parameters.iSpatialLayerNum = 1;
    parameters.uiIntraPeriod = static_cast<unsigned int>(intraPeriod);
    auto& layer = parameters.sSpatialLayers[0];
    layer.iVideoWidth = width;
    layer.iVideoHeight = height;
    layer.fFrameRate = 25;
    layer.iSpatialBitrate = 500000;
    layer.uiProfileIdc = PRO_BASELINE;
    layer.sSliceArgument.uiSliceMode = slices > 1 ? SM_FIXEDSLCNUM_SLICE : SM_SINGLE_SLICE;
    layer.sSliceArgument.uiSliceNum = static_cast<unsigned int>(slices);
    EXPECT_EQ(encoder->InitializeExt(&parameters), 0);
    const size_t luma = static_cast<size_t>(width) * height;
    const size_t chroma = static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2);
    std::vector<uint8_t> frame(luma + 2 * chroma);
    std::string stream;
    for (int n = 0; n < frames; ++n) {
        for (size_t i = 0; i < frame.size(); ++i) {
            frame[i] = static_cast<uint8_t>(i < luma ? (i % width + 3 * n) ^ (i / width) : 128 + (i + n) % 16);
        }
        SSourcePicture picture;
        std::memset(&picture, 0, sizeof(picture));
        picture.iColorFormat = videoFormatI420;
        picture.iPicWidth = width;
        picture.iPicHeight = height;
        picture.iStride[0] = width;
        picture.iStride[1] = picture.iStride[2] = (width + 1) / 2;
        picture.pData[0] = frame.data();
        picture.pData[1] = frame.data() + luma;
        picture.pData[2] = frame.data() + luma + chroma;
        SFrameBSInfo info;
        std::memset(&info, 0, sizeof(info));
        EXPECT_EQ(encoder->EncodeFrame(&picture, &info), 0);
        for (int l = 0; l < info.iLayerNum; ++l) {
            const SLayerBSInfo& bits = info.sLayerInfo[l];
            size_t size = 0;
            for (int k = 0; k < bits.iNalCount; ++k) {
                size += static_cast<size_t>(bits.pNalLengthInByte[k]);
            }
            stream.append(reinterpret_cast<const char*>(bits.pBsBuf), size);
        }
    }
    encoder->Uninitialize();
    WelsDestroySVCEncoder(encoder);
    return stream;
}

// One NAL unit as ffmpeg's trace_headers bit-stream filter prints it: its heading and every
// element's value (the first occurrence of each name).
struct TracedNalUnit {
    std::string heading;
    // Which packet (access unit) of ffmpeg's parser holds it, from 0.
    size_t packet = 0;
    std::map<std::string, int64_t> fields;

    bool Has(const std::string& name) const { return fields.count(name) != 0; }
    int64_t Get(const std::string& name) const {
        const auto found = fields.find(name);
        EXPECT_NE(found, fields.end()) << heading << " has no " << name;
        return found == fields.end() ? -1 : found->second;
    }
};

// The NAL units of a stream in stream order, as ffmpeg's own parser reads them; the extradata
// ffmpeg reports first is left out.
inline std::vector<TracedNalUnit> TraceWithFfmpeg(const std::string& stream) {
    const auto result = tavrin::test::ExternalProcess::Run(
        {"ffmpeg", "-hide_banner", "-f", "h264", "-i", "-", "-c", "copy", "-bsf:v", "trace_headers", "-f", "null", "-"},
        stream);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    std::vector<TracedNalUnit> units;
    bool inPackets = false;
    size_t packets = 0;
    // The progress line shares a line with the next trace line, so cut at every trace prefix.
    const std::string& text = result.errors;
    const std::string prefix = "[trace_headers @ ";
    for (size_t at = text.find(prefix); at != std::string::npos;) {
        const size_t close = text.find("] ", at);
        const size_t next = text.find(prefix, at + 1);
        if (close == std::string::npos) {
            break;
        }
        std::string line = text.substr(close + 2, (next == std::string::npos ? text.size() : next) - close - 2);
        line = line.substr(0, line.find_first_of("\r\n"));
        at = next;
        if (line.rfind("Packet:", 0) == 0) {
            packets += inPackets ? 1 : 0;
            inPackets = true;
            continue;
        }
        if (!inPackets) {
            continue;
        }
        std::istringstream words(line);
        size_t position = 0;
        if (!(words >> position)) {
            if (line.find("Sequence Parameter Set") == 0 || line.find("Picture Parameter Set") == 0 ||
                line.find("Slice Header") == 0 || line.find("Supplemental Enhancement Information") == 0 ||
                line.find("Access Unit Delimiter") == 0) {
                units.push_back({line, packets, {}});
            }
            continue;
        }
        std::string name;
        words >> name;
        const size_t equals = line.rfind(" = ");
        if (units.empty() || equals == std::string::npos || units.back().fields.count(name) != 0) {
            continue;
        }
        units.back().fields[name] = std::stoll(line.substr(equals + 3));
    }
    return units;
}

}  // namespace test
}  // namespace video
}  // namespace media
}  // namespace tavrin
