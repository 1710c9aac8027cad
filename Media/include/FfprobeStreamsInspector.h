#pragma once

#include "Common/Environment/ProcessUtilities.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/Video/Dimensions.h"

#include <boost/rational.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {

// Asks ffprobe which video and audio streams an input holds. Runs the probe in its constructor,
// on the calling thread, until its output ends; read-only afterwards.
class FfprobeStreamsInspector final {
public:
    struct Options {
        // The frame rate from "r_frame_rate" instead of "avg_frame_rate".
        bool useRealBaseFrameRate = false;
    };
    struct VideoStreamInfo {
        pipeline::video::Dimensions dimensions;
        boost::rational<long> frameRate;
    };
    struct AudioStreamInfo {
        pipeline::audio::AudioChannels channels = pipeline::audio::AudioChannels::kNone;
        uint64_t sampleRate = 0;
    };

    // The words added to the probe command: its flat output of the stream entries read here.
    static const std::vector<std::string> kOutputArguments;

    // Runs the probe pipeline, whose log text is probeCommand, with the output words added to its
    // last program. A probe that cannot start leaves everything empty.
    FfprobeStreamsInspector(const Options& options, const std::string& probeCommand,
                            const environment::ProcessUtilities::Pipeline& probePipeline,
                            const std::shared_ptr<const environment::ProcessUtilities>& processUtilities,
                            const std::shared_ptr<logging::Logger>& logger);
    // Parses output that ffprobe has already written.
    FfprobeStreamsInspector(const Options& options, std::string output, const std::shared_ptr<logging::Logger>& logger);

    const std::vector<VideoStreamInfo>& GetVideoStreams() const { return videoStreams_; }
    const std::vector<AudioStreamInfo>& GetAudioStreams() const { return audioStreams_; }
    // A stream of the kind was announced, whether or not its values were valid.
    bool HasVideoStream() const { return hasVideoStream_; }
    bool HasAudioStream() const { return hasAudioStream_; }

private:
    // The line at position_, and the position after it.
    std::string CurrentLine();
    void Parse();
    void ParseVideoBlock(const std::string& prefix);
    void ParseAudioBlock(const std::string& prefix);
    // The next line of the block, or false when the line at the position is outside it.
    bool NextBlockEntry(const std::string& prefix, std::string* name, std::string* value);

    const Options options_;
    const std::shared_ptr<logging::Logger> logger_;
    std::string output_;
    size_t position_ = 0;
    size_t lineEnd_ = 0;
    std::vector<VideoStreamInfo> videoStreams_;
    std::vector<AudioStreamInfo> audioStreams_;
    bool hasVideoStream_ = false;
    bool hasAudioStream_ = false;
};

}  // namespace media
}  // namespace tavrin
