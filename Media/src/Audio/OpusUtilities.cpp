/*
 * Collects the Opus knowledge shared by the encoder and the packet reader: error texts, the codec
 * header, the RTP clock ratio and the facts that can be read from a packet. The packet lookups use
 * libopus to inspect the packet headers without decoding audio, and return an empty optional when
 * the data is missing or malformed. The sample count lookup takes a rate, normally the one found
 * by the sample rate lookup.
 */
#include "Media/Audio/OpusUtilities.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"

#include <opus/opus.h>

namespace tavrin {
namespace media {
namespace audio {

using pipeline::audio::AudioChannels;

OpusUtilities::OpusUtilities(const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
    : bufferFactory_(bufferFactory) {}

std::string OpusUtilities::FormatErrorCode(int errorCode) const {
    const char* text = opus_strerror(errorCode);
    if (text == nullptr) {
        return "Unknown Error Code " + std::to_string(errorCode);
    }
    return text;
}

// Builds the OpusHead identification header for a stream. The highest index written is 18, so
// kCodecHeaderSize must be at least 19.
std::shared_ptr<memory::Buffer> OpusUtilities::GenerateCodecHeader(const uint64_t& sampleRate,
                                                                   const AudioChannels& channels) const {
    auto header =
        bufferFactory_->CreateBuffer(kCodecHeaderSize, bufferFactory_->CalculateBufferCapacity(kCodecHeaderSize));
    uint8_t* bytes = header->GetDirectPointer(0, kCodecHeaderSize)->GetPointer();
    static constexpr char kMagic[] = "OpusHead";
    // Copies the eight letters only; the array also holds a terminating zero that does not belong
    // in the header.
    for (size_t i = 0; i < 8; ++i) {
        bytes[i] = static_cast<uint8_t>(kMagic[i]);
    }
    bytes[8] = 1;  // version
    bytes[9] = static_cast<uint8_t>(channels);
    bytes[10] = 0;  // pre-skip, little-endian
    bytes[11] = 0;
    // Shifting out one byte at a time gives little-endian order on any host: 48000 is 0xBB80 and
    // becomes 80 BB 00 00.
    const auto rate = static_cast<uint32_t>(sampleRate);
    for (size_t i = 0; i < 4; ++i) {
        bytes[12 + i] = static_cast<uint8_t>(rate >> (8 * i));
    }
    bytes[16] = 0;  // output gain, little-endian
    bytes[17] = 0;
    // Family 0 covers mono and stereo and needs no mapping table after this byte.
    bytes[18] = 0;  // channel mapping family
    return header;
}

// Gives the number of 48 kHz RTP ticks per input sample, so rate times multiplier is 48000 in each
// supported case, such as 16000 x 3.
uint64_t OpusUtilities::GetRtpTimeStampMultiplier(const uint64_t& sampleRate) const {
    switch (sampleRate) {
        case 48000:
            return 1;
        case 24000:
            return 2;
        case 16000:
            return 3;
        case 12000:
            return 4;
        case 8000:
            return 6;
        default:
            break;
    }
    TAVRIN_CHECK_AT_LEVEL(false, ::tavrin::logging::LogLevel::Warn,
                          "Opus does not support sample rate of " << sampleRate << " Hz");
    return 0;
}

// Derives the rate from the audio bandwidth in the packet's first byte. It is the lowest Opus rate
// that carries this bandwidth, not necessarily the encoder's input rate: 48000 Hz input coded as
// wideband yields 16000.
std::optional<uint64_t> OpusUtilities::TryGetSampleRateFromEncodedPacket(
    const std::shared_ptr<const memory::DirectPointer>& packet) const {
    if (packet == nullptr || packet->GetLength() == 0) {
        return std::nullopt;
    }
    const int bandwidth = opus_packet_get_bandwidth(packet->GetPointer());
    // Bandwidth constants are positive and libopus errors negative, so the sign tells them apart.
    if (bandwidth <= 0) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to retrieve sample rate from Opus packet. Error code ["
                                       << FormatErrorCode(bandwidth) << "]");
        return std::nullopt;
    }
    switch (bandwidth) {
        case OPUS_BANDWIDTH_NARROWBAND:
            return 8000;
        case OPUS_BANDWIDTH_MEDIUMBAND:
            return 12000;
        case OPUS_BANDWIDTH_WIDEBAND:
            return 16000;
        case OPUS_BANDWIDTH_SUPERWIDEBAND:
            return 24000;
        case OPUS_BANDWIDTH_FULLBAND:
            return 48000;
        default:
            break;
    }
    TAVRIN_DEBUG_ASSERT(
        false, "Unable to determine sample rate from Opus packet. Received unknown value [" << bandwidth << "]");
    return std::nullopt;
}

std::optional<AudioChannels> OpusUtilities::TryGetChannelsFromEncodedPacket(
    const std::shared_ptr<const memory::DirectPointer>& packet) const {
    if (packet == nullptr || packet->GetLength() == 0) {
        return std::nullopt;
    }
    const int channels = opus_packet_get_nb_channels(packet->GetPointer());
    if (channels <= 0) {
        TAVRIN_DEBUG_ASSERT(
            false, "Unable to retrieve #channels from Opus packet. Error code [" << FormatErrorCode(channels) << "]");
        return std::nullopt;
    }
    // The table-of-contents byte only knows mono and stereo.
    return static_cast<AudioChannels>(channels);
}

// Counts samples per channel over all frames in the packet, expressed at the given rate: 20 ms is
// 320 at 16000 and 960 at 48000. Unlike the other two lookups, an empty packet also trips the
// debug assertion.
std::optional<uint64_t> OpusUtilities::TryGetNumberOfSamplesFromEncodedPacket(
    const std::shared_ptr<const memory::DirectPointer>& packet, const uint64_t& sampleRate) const {
    if (packet == nullptr || packet->GetLength() == 0) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to retrieve #samples from Opus packet. Error code ["
                                       << FormatErrorCode(OPUS_BAD_ARG) << "]");
        return std::nullopt;
    }
    // The length is passed because some packets keep their frame count in a second byte, which
    // libopus must know is present.
    const int samples = opus_packet_get_nb_samples(packet->GetPointer(), static_cast<opus_int32>(packet->GetLength()),
                                                   static_cast<opus_int32>(sampleRate));
    if (samples <= 0) {
        TAVRIN_DEBUG_ASSERT(
            false, "Unable to retrieve #samples from Opus packet. Error code [" << FormatErrorCode(samples) << "]");
        return std::nullopt;
    }
    return static_cast<uint64_t>(samples);
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
