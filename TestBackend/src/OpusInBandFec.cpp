#include "OpusInBandFec.h"

namespace tavrin {
namespace testbackend {

namespace {

// A frame length of the framing codes 2 and 3 at `at`: one byte below 252, else two. False when cut off.
bool TryReadFrameLength(const uint8_t* packet, size_t size, size_t* at, size_t* length) {
    if (*at >= size) {
        return false;
    }
    const size_t first = packet[*at];
    if (first < 252) {
        *length = first;
        *at += 1;
        return true;
    }
    if (*at + 1 >= size) {
        return false;
    }
    *length = first + 4 * size_t{packet[*at + 1]};
    *at += 2;
    return true;
}

}  // namespace

bool OpusInBandFec::Carries(const uint8_t* packet, size_t size) {
    if (packet == nullptr || size < 2) {
        return false;
    }
    const uint8_t toc = packet[0];
    const unsigned config = toc >> 3;
    if (config >= 16) {
        return false;  // CELT only
    }
    // SILK frames of 20 ms in each Opus frame: configurations 0-11 are 10, 20, 40 or 60 ms; hybrid 10 or 20 ms.
    static const unsigned kSilkOnlyMilliseconds[] = {10, 20, 40, 60};
    const unsigned milliseconds = config < 12 ? kSilkOnlyMilliseconds[config % 4] : (config % 2 != 0 ? 20 : 10);
    const unsigned silkFrames = milliseconds > 20 ? milliseconds / 20 : 1;
    const bool stereo = (toc & 0x04) != 0;

    // Where the first Opus frame starts, and its length.
    size_t at = 1;
    size_t length = 0;
    switch (toc & 0x03) {
        case 0:
            length = size - 1;
            break;
        case 1:
            if ((size - 1) % 2 != 0) {
                return false;
            }
            length = (size - 1) / 2;
            break;
        case 2:
            if (!TryReadFrameLength(packet, size, &at, &length) || length > size - at) {
                return false;
            }
            break;
        default: {
            const uint8_t counts = packet[at++];
            const size_t frames = counts & 0x3f;
            if (frames == 0 || at > size) {
                return false;
            }
            size_t padding = 0;
            if ((counts & 0x40) != 0) {
                for (;;) {
                    if (at >= size) {
                        return false;
                    }
                    const size_t step = packet[at++];
                    padding += step == 255 ? 254 : step;
                    if (step != 255) {
                        break;
                    }
                }
            }
            if ((counts & 0x80) != 0) {
                size_t first = 0;
                if (!TryReadFrameLength(packet, size, &at, &first)) {
                    return false;
                }
                for (size_t frame = 1; frame + 1 < frames; ++frame) {
                    size_t skipped = 0;
                    if (!TryReadFrameLength(packet, size, &at, &skipped)) {
                        return false;
                    }
                }
                length = first;
            } else {
                if (at + padding > size || (size - at - padding) % frames != 0) {
                    return false;
                }
                length = (size - at - padding) / frames;
            }
            if (at + padding > size || length > size - at - padding) {
                return false;
            }
            break;
        }
    }
    if (length == 0 || at >= size) {
        return false;
    }
    // The first SILK symbols are one bit each, at even odds, so they are the top bits of the first byte: a
    // voice-activity flag per SILK frame, then the LBRR flag, for the mid channel and then the side channel.
    const uint8_t first = packet[at];
    const bool mid = ((first >> (7 - silkFrames)) & 0x01) != 0;
    const bool side = stereo && ((first >> (6 - 2 * silkFrames)) & 0x01) != 0;
    return mid || side;
}

}  // namespace testbackend
}  // namespace tavrin
