#pragma once

#include "Media/Video/IOpenH264Logger.h"

#include <memory>
#include <string>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace video {

// Writes the trace messages of the OpenH264 instances of one codec strategy on that strategy's
// logger, OpenH264's level mapped to ours. Must outlive the instances it is installed on.
class OpenH264Logger final : public IOpenH264Logger {
public:
    explicit OpenH264Logger(const std::shared_ptr<logging::Logger>& logger);

    bool SetOpenH264EncoderLogCallbackOption(ISVCEncoder* encoder) const override;
    bool SetOpenH264DecoderLogCallbackOption(ISVCDecoder* decoder) const override;

    static void OpenH264EncodingLoggerCallback(void* context, int level, const char* message);
    static void OpenH264DecodingLoggerCallback(void* context, int level, const char* message);

private:
    void DoLogging(int level, const std::string& text) const;

    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
