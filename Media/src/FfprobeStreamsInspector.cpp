#include "Media/FfprobeStreamsInspector.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <boost/lexical_cast.hpp>

#include <cctype>
#include <exception>
#include <sstream>
#include <typeinfo>

namespace tavrin {
namespace media {

namespace {

constexpr const char* kStreamPrefix = "streams_stream_";
constexpr const char* kCodecType = "codec_type";

// The prefix up to and including the "_" after the index, when the line announces a stream.
bool IsAnnouncement(const std::string& line, std::string* prefix) {
    const std::string start = kStreamPrefix;
    if (line.compare(0, start.size(), start) != 0) {
        return false;
    }
    size_t i = start.size();
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
        ++i;
    }
    if (i >= line.size() || line[i] != '_') {
        return false;
    }
    const std::string entry = std::string(kCodecType) + "=";
    if (line.compare(i + 1, entry.size(), entry) != 0) {
        return false;
    }
    *prefix = line.substr(0, i + 1);
    return true;
}

// From after the "=", past one opening quote, up to a quote or a line end.
std::string ValueOf(const std::string& line, size_t equals) {
    size_t start = equals + 1;
    if (start < line.size() && line[start] == '"') {
        ++start;
    }
    const size_t end = line.find_first_of("\"\r\n", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Boost's conversion to a 16-bit integer overflows a signed int on some non-digit bytes before it
// checks them, so only an optional sign and digits reach it; anything else fails as it would.
uint16_t ToUnsigned16(const std::string& value) {
    const size_t digits = !value.empty() && (value[0] == '+' || value[0] == '-') ? 1 : 0;
    if (value.find_first_not_of("0123456789", digits) != std::string::npos) {
        throw boost::bad_lexical_cast(typeid(std::string), typeid(uint16_t));
    }
    return boost::lexical_cast<uint16_t>(value);
}

}  // namespace

const std::vector<std::string> FfprobeStreamsInspector::kOutputArguments = {
    "-of", "flat=s=_", "-show_entries",
    "stream=codec_type,avg_frame_rate,r_frame_rate,height,width,channels,sample_rate"};

FfprobeStreamsInspector::FfprobeStreamsInspector(
    const Options& options, const std::string& probeCommand,
    const environment::ProcessUtilities::Pipeline& probePipeline,
    const std::shared_ptr<const environment::ProcessUtilities>& processUtilities,
    const std::shared_ptr<logging::Logger>& logger)
    : options_(options), logger_(logger) {
    std::string command = probeCommand + " ";
    for (const auto& word : kOutputArguments) {
        command += word + " ";
    }
    TAVRIN_LOG(logger_, Info) << "Starting ffprobe: [" << command << "]";
    auto pipeline = probePipeline;
    if (!pipeline.empty()) {
        pipeline.back().insert(pipeline.back().end(), kOutputArguments.begin(), kOutputArguments.end());
        output_ = processUtilities->RunAndReadOutput(pipeline);
    }
    Parse();
}

FfprobeStreamsInspector::FfprobeStreamsInspector(const Options& options, std::string output,
                                                 const std::shared_ptr<logging::Logger>& logger)
    : options_(options), logger_(logger), output_(std::move(output)) {
    Parse();
}

std::string FfprobeStreamsInspector::CurrentLine() {
    const size_t end = output_.find('\n', position_);
    lineEnd_ = end == std::string::npos ? output_.size() : end + 1;
    return output_.substr(position_, (end == std::string::npos ? output_.size() : end) - position_);
}

void FfprobeStreamsInspector::Parse() {
    while (position_ < output_.size()) {
        const std::string line = CurrentLine();
        position_ = lineEnd_;
        std::string prefix;
        if (!IsAnnouncement(line, &prefix)) {
            continue;
        }
        const std::string type = ValueOf(line, line.find('='));
        if (type == "video") {
            hasVideoStream_ = true;
            ParseVideoBlock(prefix);
        } else if (type == "audio") {
            hasAudioStream_ = true;
            ParseAudioBlock(prefix);
        }
    }
}

bool FfprobeStreamsInspector::NextBlockEntry(const std::string& prefix, std::string* name, std::string* value) {
    if (position_ >= output_.size()) {
        return false;
    }
    const std::string line = CurrentLine();
    if (line.size() <= prefix.size() || line.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    position_ = lineEnd_;
    const size_t equals = line.find('=', prefix.size());
    *name = line.substr(prefix.size(), equals == std::string::npos ? std::string::npos : equals - prefix.size());
    *value = equals == std::string::npos ? std::string() : ValueOf(line, equals);
    return true;
}

void FfprobeStreamsInspector::ParseVideoBlock(const std::string& prefix) {
    VideoStreamInfo info;
    info.frameRate.assign(0, 1);
    const char* rateEntry = options_.useRealBaseFrameRate ? "r_frame_rate" : "avg_frame_rate";
    std::string name;
    std::string value;
    while (NextBlockEntry(prefix, &name, &value)) {
        try {
            if (name == "width") {
                info.dimensions.width = ToUnsigned16(value);
            } else if (name == "height") {
                info.dimensions.height = ToUnsigned16(value);
            } else if (name == rateEntry) {
                info.frameRate = boost::lexical_cast<boost::rational<long>>(value);
            }
        } catch (const std::exception& exception) {
            TAVRIN_LOG(logger_, Warn) << "Failed to parse video info, at entry: [" << name << "], [" << exception.what()
                                      << "]";
        }
    }
    if (info.dimensions.width == 0 || info.dimensions.height == 0 || info.frameRate.numerator() == 0) {
        TAVRIN_LOG(logger_, Warn) << "Invalid video info values: [" << info.dimensions << "], ["
                                  << info.frameRate.numerator() << "/" << info.frameRate.denominator() << "]";
        return;
    }
    videoStreams_.push_back(info);
}

void FfprobeStreamsInspector::ParseAudioBlock(const std::string& prefix) {
    AudioStreamInfo info;
    std::string name;
    std::string value;
    while (NextBlockEntry(prefix, &name, &value)) {
        try {
            if (name == "channels") {
                info.channels = static_cast<pipeline::audio::AudioChannels>(
                    static_cast<uint8_t>(boost::lexical_cast<uint64_t>(value)));
            } else if (name == "sample_rate") {
                info.sampleRate = boost::lexical_cast<uint64_t>(value);
            }
        } catch (const std::exception& exception) {
            TAVRIN_LOG(logger_, Warn) << "Failed to parse audio info, at entry: [" << name << "], [" << exception.what()
                                      << "]";
        }
    }
    if (info.channels == pipeline::audio::AudioChannels::kNone || info.sampleRate == 0) {
        TAVRIN_LOG(logger_, Warn) << "Invalid audio info values: [" << info.channels << "], [" << info.sampleRate
                                  << "Hz]";
        return;
    }
    audioStreams_.push_back(info);
}

}  // namespace media
}  // namespace tavrin
