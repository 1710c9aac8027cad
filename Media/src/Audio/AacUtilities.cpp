/*
 * Turns the numeric codes of the AAC encoder API into text for logs and errors. It is a plain
 * lookup without state.
 */
#include "Media/Audio/AacUtilities.h"

namespace tavrin {
namespace media {
namespace audio {

std::string AacUtilities::FormatErrorCode(int code) {
    switch (code) {
        case 0x20:
            return "Handle passed to function call was invalid";
        case 0x21:
            return "Memory allocation failed";
        case 0x22:
            return "Parameter not available";
        case 0x23:
            return "Configuration not provided";
        case 0x40:
            return "General initialization error";
        case 0x41:
            return "AAC library initialization error";
        case 0x42:
            return "SBR library initialization error";
        case 0x43:
            return "Transport library initialization error";
        case 0x44:
            return "Meta data library initialization error";
        case 0x60:
            return "The encoding process was interrupted by an unexpected error";
        case 0x80:
            return "End of file reached";
        // Codes without an entry keep their number, printed in decimal although the cases are in
        // hex: 0x24 gives "Unknown Error Code [36]". Zero, the success code, also ends up here, so
        // test for it first.
        default:
            return "Unknown Error Code [" + std::to_string(code) + "]";
    }
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
