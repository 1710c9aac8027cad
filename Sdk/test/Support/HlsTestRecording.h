#pragma once

#include "SpawnedProgram.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// An HLS recording made by ffmpeg: testsrc (its frame counter drawn in each picture) at 25 frames/s, H.264
// without B-frames and a key frame every second, with a 440 Hz tone in mono AAC, in 2-s segments with
// PROGRAM-DATE-TIME; the rendition "hd" at 320x240 and, when asked for, the rendition "sd" at 160x120 from the
// same encoding run (so their segments and times match), and a primary playlist naming them. Header only, like
// SpawnedProgram.
class HlsTestRecording {
public:
    static constexpr int kFrameRate = 25;
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    static constexpr int kLowerWidth = 160;
    static constexpr int kLowerHeight = 120;
    // The average bandwidths the primary playlist declares for hd and sd.
    static constexpr uint64_t kAverageBandwidth = 800000;
    static constexpr uint64_t kLowerAverageBandwidth = 300000;
    static constexpr const char* kPrimaryPlaylist = "vod-primary.m3u8";
    static constexpr const char* kRenditionPlaylist = "hd.m3u8";
    static constexpr const char* kLowerRenditionPlaylist = "sd.m3u8";

    // The name of a segment file of a rendition ("hd" or "sd"), counted from 0.
    static std::string SegmentName(const std::string& rendition, int index) {
        char name[32];
        std::snprintf(name, sizeof(name), "%s_%03d.ts", rendition.c_str(), index);
        return name;
    }

    // Writes the recording of the given length into the folder (made when missing); ffmpeg's messages go to
    // the log file. False when ffmpeg failed.
    static bool Make(const std::string& folder, int seconds, const std::string& logFile = "",
                     bool withLowerRendition = false) {
        std::filesystem::create_directories(folder);
        const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        std::vector<std::string> arguments = {"ffmpeg",
                                              "-hide_banner",
                                              "-loglevel",
                                              "error",
                                              "-y",
                                              "-f",
                                              "lavfi",
                                              "-i",
                                              "testsrc=size=" + size + ":rate=" + std::to_string(kFrameRate),
                                              "-f",
                                              "lavfi",
                                              "-i",
                                              "sine=frequency=440:sample_rate=48000",
                                              "-t",
                                              std::to_string(seconds)};
        if (withLowerRendition) {
            arguments.insert(arguments.end(), {"-filter_complex",
                                               "[0:v]split=2[hd][lower];[lower]scale=" + std::to_string(kLowerWidth) +
                                                   ":" + std::to_string(kLowerHeight) + "[sd]",
                                               "-map", "[hd]", "-map", "1:a", "-map", "[sd]", "-map", "1:a"});
        } else {
            arguments.insert(arguments.end(), {"-map", "0:v", "-map", "1:a"});
        }
        arguments.insert(arguments.end(), {"-c:v",
                                           "libx264",
                                           "-bf",
                                           "0",
                                           "-g",
                                           std::to_string(kFrameRate),
                                           "-sc_threshold",
                                           "0",
                                           "-pix_fmt",
                                           "yuv420p",
                                           "-c:a",
                                           "aac",
                                           "-ac",
                                           "1",
                                           "-f",
                                           "hls",
                                           "-hls_time",
                                           "2",
                                           "-hls_list_size",
                                           "0",
                                           "-hls_flags",
                                           "program_date_time",
                                           "-var_stream_map",
                                           withLowerRendition ? "v:0,a:0,name:hd v:1,a:1,name:sd" : "v:0,a:0,name:hd",
                                           "-hls_segment_filename",
                                           folder + "/%v_%03d.ts",
                                           folder + "/%v.m3u8"});
        if (SpawnedProgram::Run(arguments, logFile) != 0) {
            return false;
        }
        std::ofstream primary(folder + "/" + kPrimaryPlaylist);
        primary << "#EXTM3U\n#EXT-X-VERSION:3\n"
                << "#EXT-X-STREAM-INF:BANDWIDTH=900000,CODECS=\"avc1.42c00d,mp4a.40.2\",AVERAGE-BANDWIDTH="
                << kAverageBandwidth << ",FRAME-RATE=25.000,RESOLUTION=" << size << "\n"
                << kRenditionPlaylist << "\n";
        if (withLowerRendition) {
            primary << "#EXT-X-STREAM-INF:BANDWIDTH=400000,CODECS=\"avc1.42c00b,mp4a.40.2\",AVERAGE-BANDWIDTH="
                    << kLowerAverageBandwidth << ",FRAME-RATE=25.000,RESOLUTION=" << kLowerWidth << "x" << kLowerHeight
                    << "\n"
                    << kLowerRenditionPlaylist << "\n";
        }
        return true;
    }
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
