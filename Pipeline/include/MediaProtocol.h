#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {

// The exact format of a payload, numbered in families bounded by start and end markers.
enum class MediaProtocol : uint16_t {
    kCompressedVideoStart = 512,
    kVp8 = 513,
    kVp9 = 514,
    kH264 = 515,
    kCompressedVideoEnd = 767,
    kCompressedAudioStart = 1024,
    kOpus = 1025,
    kVorbis = 1026,
    kMp4aLatm = 1027,
    kCompressedAudioEnd = 1279,
    kTransportProtocolsStart = 1280,
    kMp2t = 1281,
    kH264AnnexB = 1282,
    kTransportProtocolsEnd = 1535,
    kUncompressedVideoStart = 2048,
    kI420 = 2049,
    kNv12 = 2050,
    kUyvy = 2051,
    kYuy2 = 2052,
    kBgra = 2053,
    kRgba = 2054,
    kArgb = 2055,
    kNv21 = 2056,
    kYv12 = 2057,
    kAbgr = 2058,
    kV210 = 2059,
    kUncompressedVideoEnd = 2303,
    kUncompressedAudioStart = 2304,
    kPcm = 2305,
    kPcmFloat = 2306,
    kPcmu = 2307,
    kPcma = 2308,
    kTelephoneEvent = 2309,
    kPcmD = 2310,
    kPcmFloatD = 2311,
    kUncompressedAudioEnd = 2559,
    kRedundancyStart = 4096,
    kRed = 4097,
    kUlpfec = 4098,
    kRedundancyEnd = 4351,
    kTavrinData = 8192,
    kTavrin = 65278,
    kUndefined = 65535,
};

inline std::ostream& operator<<(std::ostream& stream, MediaProtocol value) {
    switch (value) {
        case MediaProtocol::kCompressedVideoStart:
            return stream << "compressed-video-start";
        case MediaProtocol::kVp8:
            return stream << "VP8";
        case MediaProtocol::kVp9:
            return stream << "VP9";
        case MediaProtocol::kH264:
            return stream << "H264";
        case MediaProtocol::kCompressedVideoEnd:
            return stream << "compressed-video-end";
        case MediaProtocol::kCompressedAudioStart:
            return stream << "compressed-audio-start";
        case MediaProtocol::kOpus:
            return stream << "opus";
        case MediaProtocol::kVorbis:
            return stream << "vorbis";
        case MediaProtocol::kMp4aLatm:
            return stream << "MP4A-LATM";
        case MediaProtocol::kCompressedAudioEnd:
            return stream << "compressed-audio-end";
        case MediaProtocol::kTransportProtocolsStart:
            return stream << "transport-protocols-start";
        case MediaProtocol::kMp2t:
            return stream << "MP2T";
        case MediaProtocol::kH264AnnexB:
            return stream << "H264AnnexB";
        case MediaProtocol::kTransportProtocolsEnd:
            return stream << "transport-protocols-end";
        case MediaProtocol::kUncompressedVideoStart:
            return stream << "uncompressed-video-start";
        case MediaProtocol::kI420:
            return stream << "I420";
        case MediaProtocol::kNv12:
            return stream << "NV12";
        case MediaProtocol::kUyvy:
            return stream << "UYVY";
        case MediaProtocol::kYuy2:
            return stream << "YUY2";
        case MediaProtocol::kBgra:
            return stream << "BGRA";
        case MediaProtocol::kRgba:
            return stream << "RGBA";
        case MediaProtocol::kArgb:
            return stream << "ARGB";
        case MediaProtocol::kNv21:
            return stream << "NV21";
        case MediaProtocol::kYv12:
            return stream << "YV12";
        case MediaProtocol::kAbgr:
            return stream << "ABGR";
        case MediaProtocol::kV210:
            return stream << "V210";
        case MediaProtocol::kUncompressedVideoEnd:
            return stream << "uncompressed-video-end";
        case MediaProtocol::kUncompressedAudioStart:
            return stream << "uncompressed-audio-start";
        case MediaProtocol::kPcm:
            return stream << "PCM";
        case MediaProtocol::kPcmFloat:
            return stream << "PCMFloat";
        case MediaProtocol::kPcmu:
            return stream << "PCMU";
        case MediaProtocol::kPcma:
            return stream << "PCMA";
        case MediaProtocol::kTelephoneEvent:
            return stream << "telephone-event";
        case MediaProtocol::kPcmD:
            return stream << "PCM-D";
        case MediaProtocol::kPcmFloatD:
            return stream << "PCMFloat-D";
        case MediaProtocol::kUncompressedAudioEnd:
            return stream << "uncompressed-audio-end";
        case MediaProtocol::kRedundancyStart:
            return stream << "redundancy-start";
        case MediaProtocol::kRed:
            return stream << "red";
        case MediaProtocol::kUlpfec:
            return stream << "ulpfec";
        case MediaProtocol::kRedundancyEnd:
            return stream << "redundancy-end";
        case MediaProtocol::kTavrinData:
            return stream << "tavrin-data";
        case MediaProtocol::kTavrin:
            return stream << "Tavrin";
        case MediaProtocol::kUndefined:
            return stream << "undefined";
    }
    return stream << "[Unknown tavrin::pipeline::MediaProtocol=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace pipeline
}  // namespace tavrin
