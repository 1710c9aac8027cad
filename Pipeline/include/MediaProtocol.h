/*
 * Numbers the payload formats and translates between those numbers and text. One switch in the
 * detail namespace holds the spelling of every name, and ToCString, the stream operator and the
 * case-insensitive parser all go through it, so a spelling changed there changes for writing and
 * parsing alike. A new format needs three things: an enumerator, a case in that switch and an
 * entry in the parser's table.
 */
#pragma once

#include <strings.h>

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {

// The exact format of a payload, numbered in families bounded by start and end markers.
enum class MediaProtocol : uint16_t {
    // Each bounded family spans 256 numbers, so the high byte tells the families apart: 512 to 767
    // all have 2 there, as with kH264, where 515 / 256 gives 2. The markers take the first and
    // last number of the span, which leaves 254 for formats.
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
    // Follows compressed audio without a gap: 1279 ends that family and 1280 starts this one.
    // kH264AnnexB is numbered here, at 1282, so a range test for compressed video, 512 to 767,
    // does not include it.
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
    // kTelephoneEvent is numbered in this family, so a range test from 2304 to 2559 takes it in
    // along with the PCM formats.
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
    // The last three values lie outside the bounded families. kUndefined is the largest uint16_t
    // and the value a fresh PayloadBuilder starts with.
    kTavrinData = 8192,
    kTavrin = 65278,
    kUndefined = 65535,
};

namespace detail {

// The format's name; null for a number without a name.
inline const char* MediaProtocolName(MediaProtocol value) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a format added without a name. The start and end markers have names too, so they print
    // and parse just as formats do.
    switch (value) {
        case MediaProtocol::kCompressedVideoStart:
            return "compressed-video-start";
        case MediaProtocol::kVp8:
            return "VP8";
        case MediaProtocol::kVp9:
            return "VP9";
        case MediaProtocol::kH264:
            return "H264";
        case MediaProtocol::kCompressedVideoEnd:
            return "compressed-video-end";
        case MediaProtocol::kCompressedAudioStart:
            return "compressed-audio-start";
        case MediaProtocol::kOpus:
            return "opus";
        case MediaProtocol::kVorbis:
            return "vorbis";
        case MediaProtocol::kMp4aLatm:
            return "MP4A-LATM";
        case MediaProtocol::kCompressedAudioEnd:
            return "compressed-audio-end";
        case MediaProtocol::kTransportProtocolsStart:
            return "transport-protocols-start";
        case MediaProtocol::kMp2t:
            return "MP2T";
        case MediaProtocol::kH264AnnexB:
            return "H264AnnexB";
        case MediaProtocol::kTransportProtocolsEnd:
            return "transport-protocols-end";
        case MediaProtocol::kUncompressedVideoStart:
            return "uncompressed-video-start";
        case MediaProtocol::kI420:
            return "I420";
        case MediaProtocol::kNv12:
            return "NV12";
        case MediaProtocol::kUyvy:
            return "UYVY";
        case MediaProtocol::kYuy2:
            return "YUY2";
        case MediaProtocol::kBgra:
            return "BGRA";
        case MediaProtocol::kRgba:
            return "RGBA";
        case MediaProtocol::kArgb:
            return "ARGB";
        case MediaProtocol::kNv21:
            return "NV21";
        case MediaProtocol::kYv12:
            return "YV12";
        case MediaProtocol::kAbgr:
            return "ABGR";
        case MediaProtocol::kV210:
            return "V210";
        case MediaProtocol::kUncompressedVideoEnd:
            return "uncompressed-video-end";
        case MediaProtocol::kUncompressedAudioStart:
            return "uncompressed-audio-start";
        case MediaProtocol::kPcm:
            return "PCM";
        case MediaProtocol::kPcmFloat:
            return "PCMFloat";
        case MediaProtocol::kPcmu:
            return "PCMU";
        case MediaProtocol::kPcma:
            return "PCMA";
        case MediaProtocol::kTelephoneEvent:
            return "telephone-event";
        case MediaProtocol::kPcmD:
            return "PCM-D";
        case MediaProtocol::kPcmFloatD:
            return "PCMFloat-D";
        case MediaProtocol::kUncompressedAudioEnd:
            return "uncompressed-audio-end";
        case MediaProtocol::kRedundancyStart:
            return "redundancy-start";
        case MediaProtocol::kRed:
            return "red";
        case MediaProtocol::kUlpfec:
            return "ulpfec";
        case MediaProtocol::kRedundancyEnd:
            return "redundancy-end";
        case MediaProtocol::kTavrinData:
            return "tavrin-data";
        case MediaProtocol::kTavrin:
            return "Tavrin";
        case MediaProtocol::kUndefined:
            return "undefined";
    }
    // Reached by a number cast to the enum that is not an enumerator, such as 600, which lies
    // within the compressed video range but has no name.
    return nullptr;
}

}  // namespace detail

// The format's name, as SDP and the logs write it; "Unknown" for a number without a name.
inline const char* ToCString(MediaProtocol value) {
    // The fallback loses the number: 600 gives "Unknown" here, while the stream operator keeps it
    // in its text.
    const char* name = detail::MediaProtocolName(value);
    return name != nullptr ? name : "Unknown";
}

inline std::ostream& operator<<(std::ostream& stream, MediaProtocol value) {
    const char* name = detail::MediaProtocolName(value);
    if (name != nullptr) {
        return stream << name;
    }
    // For 600 this ends in "=600]", so an unexpected number can still be read from the output.
    return stream << "[Unknown tavrin::pipeline::MediaProtocol=" << static_cast<uint64_t>(value) << "]";
}

// Matches the text against every named format, in ascending order of number, without regard to
// ASCII case. On false *value is left as it was.
inline bool TryFromStringCaseInsensitive(const char* text, MediaProtocol* value) {
    // Kept by hand alongside the switch. A format missing here would still print its name but
    // could not be parsed back, and an entry without a case in the switch would match the text
    // "Unknown", because ToCString falls back to that.
    static constexpr MediaProtocol kNamed[] = {
        MediaProtocol::kCompressedVideoStart,
        MediaProtocol::kVp8,
        MediaProtocol::kVp9,
        MediaProtocol::kH264,
        MediaProtocol::kCompressedVideoEnd,
        MediaProtocol::kCompressedAudioStart,
        MediaProtocol::kOpus,
        MediaProtocol::kVorbis,
        MediaProtocol::kMp4aLatm,
        MediaProtocol::kCompressedAudioEnd,
        MediaProtocol::kTransportProtocolsStart,
        MediaProtocol::kMp2t,
        MediaProtocol::kH264AnnexB,
        MediaProtocol::kTransportProtocolsEnd,
        MediaProtocol::kUncompressedVideoStart,
        MediaProtocol::kI420,
        MediaProtocol::kNv12,
        MediaProtocol::kUyvy,
        MediaProtocol::kYuy2,
        MediaProtocol::kBgra,
        MediaProtocol::kRgba,
        MediaProtocol::kArgb,
        MediaProtocol::kNv21,
        MediaProtocol::kYv12,
        MediaProtocol::kAbgr,
        MediaProtocol::kV210,
        MediaProtocol::kUncompressedVideoEnd,
        MediaProtocol::kUncompressedAudioStart,
        MediaProtocol::kPcm,
        MediaProtocol::kPcmFloat,
        MediaProtocol::kPcmu,
        MediaProtocol::kPcma,
        MediaProtocol::kTelephoneEvent,
        MediaProtocol::kPcmD,
        MediaProtocol::kPcmFloatD,
        MediaProtocol::kUncompressedAudioEnd,
        MediaProtocol::kRedundancyStart,
        MediaProtocol::kRed,
        MediaProtocol::kUlpfec,
        MediaProtocol::kRedundancyEnd,
        MediaProtocol::kTavrinData,
        MediaProtocol::kTavrin,
        MediaProtocol::kUndefined,
    };
    for (const MediaProtocol candidate : kNamed) {
        // Whole strings are compared, so "h264" finds kH264 and not kH264AnnexB. The names differ
        // from one another even when case is ignored, so at most one entry can match. The text
        // must be a null-terminated string, not a null pointer.
        if (strcasecmp(text, ToCString(candidate)) == 0) {
            *value = candidate;
            return true;
        }
    }
    // "Unknown" ends up here as well, so what ToCString gives for an unnamed number does not read
    // back, whereas "undefined" does, as kUndefined.
    return false;
}

}  // namespace pipeline
}  // namespace tavrin
