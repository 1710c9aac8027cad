/*
 * Routes OpenH264's own trace messages into the program's logger. The two setters give an encoder
 * or decoder a static callback, the address of this object as context, and a trace level. When the
 * codec traces, it calls that callback, which casts the context back to this object and hands the
 * prefixed text to DoLogging, where the OpenH264 level picks the log level. The codec keeps the
 * bare address, so this object must outlive each encoder and decoder it was attached to.
 */
#include "Media/Video/OpenH264Logger.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"

#include <wels/codec_api.h>

#include <cstring>

namespace tavrin {
namespace media {
namespace video {
namespace {

// Upper bound on how much of a message is read: strnlen stops there, so a text of 10000 characters
// keeps its first 8192 and the prefix comes on top.
constexpr size_t kMaximumMessageLength = 8192;
constexpr int kTraceLevel = WELS_LOG_DEBUG;

std::string Text(const char* prefix, const char* message) {
    return std::string(prefix) + std::string(message, strnlen(message, kMaximumMessageLength));
}

}  // namespace

OpenH264Logger::OpenH264Logger(const std::shared_ptr<logging::Logger>& logger) : logger_(logger) {}

// Stops at the first refused option and returns false, with the options before it already set. The
// encoding strategy destroys the encoder in that case.
bool OpenH264Logger::SetOpenH264EncoderLogCallbackOption(ISVCEncoder* encoder) const {
    WelsTraceCallback callback = &OpenH264EncodingLoggerCallback;
    const void* context = this;
    int level = kTraceLevel;
    int code = encoder->SetOption(ENCODER_OPTION_TRACE_CALLBACK, &callback);
    if (code != 0) {
        TAVRIN_DEBUG_ASSERT(false, "SetOption ENCODER_OPTION_TRACE_CALLBACK failed with code [" << code << "]");
        return false;
    }
    // SetOption reads the value through the pointer it is given, so it gets the address of the
    // local that holds this object's address.
    code = encoder->SetOption(ENCODER_OPTION_TRACE_CALLBACK_CONTEXT, &context);
    if (code != 0) {
        TAVRIN_DEBUG_ASSERT(false, "SetOption ENCODER_OPTION_TRACE_CALLBACK_CONTEXT failed with code [" << code << "]");
        return false;
    }
    code = encoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &level);
    if (code != 0) {
        TAVRIN_DEBUG_ASSERT(false, "SetOption ENCODER_OPTION_TRACE_LEVEL failed with code [" << code << "]");
        return false;
    }
    return true;
}

bool OpenH264Logger::SetOpenH264DecoderLogCallbackOption(ISVCDecoder* decoder) const {
    WelsTraceCallback callback = &OpenH264DecodingLoggerCallback;
    const void* context = this;
    int level = kTraceLevel;
    long code = decoder->SetOption(DECODER_OPTION_TRACE_CALLBACK, &callback);
    if (code != 0) {
        TAVRIN_DEBUG_ASSERT(false, "SetOption DECODER_OPTION_TRACE_CALLBACK failed with code [" << code << "]");
        return false;
    }
    code = decoder->SetOption(DECODER_OPTION_TRACE_CALLBACK_CONTEXT, &context);
    if (code != 0) {
        TAVRIN_DEBUG_ASSERT(false, "SetOption DECODER_OPTION_TRACE_CALLBACK_CONTEXT failed with code [" << code << "]");
        return false;
    }
    code = decoder->SetOption(DECODER_OPTION_TRACE_LEVEL, &level);
    if (code != 0) {
        TAVRIN_DEBUG_ASSERT(false, "SetOption DECODER_OPTION_TRACE_LEVEL failed with code [" << code << "]");
        return false;
    }
    return true;
}

void OpenH264Logger::OpenH264EncodingLoggerCallback(void* context, int level, const char* message) {
    static_cast<const OpenH264Logger*>(context)->DoLogging(level, Text("[OpenH264Encoding] ", message));
}

void OpenH264Logger::OpenH264DecodingLoggerCallback(void* context, int level, const char* message) {
    static_cast<const OpenH264Logger*>(context)->DoLogging(level, Text("[OpenH264Decoding] ", message));
}

// A reserved or unknown level first raises the assertion, then leaves the switch and is still
// logged at Debug by the last line.
void OpenH264Logger::DoLogging(int level, const std::string& text) const {
    switch (level) {
        case WELS_LOG_QUIET:
        case WELS_LOG_DEBUG:
            TAVRIN_LOG(logger_, Debug) << text;
            return;
        // Errors and warnings of the codec share the Warn level; the extra tag tells them apart.
        case WELS_LOG_ERROR:
            TAVRIN_LOG(logger_, Warn) << "[OpenH264 Error]" << text;
            return;
        case WELS_LOG_WARNING:
            TAVRIN_LOG(logger_, Warn) << text;
            return;
        case WELS_LOG_INFO:
            TAVRIN_LOG(logger_, Info) << text;
            return;
        // Finer than the trace level the setters ask for, so such a message is dropped if one
        // comes through.
        case WELS_LOG_DETAIL:
            return;
        case WELS_LOG_RESV:
            TAVRIN_DEBUG_ASSERT(false, "In OpenH264, log level [" << level
                                                                  << "] was reserved, but is now apparently being used "
                                                                     "for message ["
                                                                  << text << "].");
            break;
        default:
            TAVRIN_DEBUG_ASSERT(false, "In OpenH264, an unknown log level [" << level << "] is being used for message ["
                                                                             << text << "].");
            break;
    }
    TAVRIN_LOG(logger_, Debug) << text;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
