#pragma once

#include "SpawnedProgram.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace tavrin {
namespace sdk {
namespace test {

// An HLS recording made by ffmpeg: testsrc (its frame counter drawn in each picture) at 320x240 and 25
// frames/s, H.264 without B-frames and a key frame every second, with a 440 Hz tone in mono AAC, in 2-s
// segments with PROGRAM-DATE-TIME; one rendition "hd" and a primary playlist naming it. Header only, like
// SpawnedProgram.
class HlsTestRecording {
public:
    static constexpr int kFrameRate = 25;
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    static constexpr const char* kPrimaryPlaylist = "vod-primary.m3u8";
    static constexpr const char* kRenditionPlaylist = "hd.m3u8";

    // Writes the recording of the given length into the folder (made when missing); ffmpeg's messages go to
    // the log file. False when ffmpeg failed.
    static bool Make(const std::string& folder, int seconds, const std::string& logFile = "") {
        std::filesystem::create_directories(folder);
        const int made = SpawnedProgram::Run({"ffmpeg",
                                              "-hide_banner",
                                              "-loglevel",
                                              "error",
                                              "-y",
                                              "-f",
                                              "lavfi",
                                              "-i",
                                              "testsrc=size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                                  ":rate=" + std::to_string(kFrameRate),
                                              "-f",
                                              "lavfi",
                                              "-i",
                                              "sine=frequency=440:sample_rate=48000",
                                              "-t",
                                              std::to_string(seconds),
                                              "-c:v",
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
                                              "-hls_segment_filename",
                                              folder + "/hd_%03d.ts",
                                              folder + "/" + kRenditionPlaylist},
                                             logFile);
        if (made != 0) {
            return false;
        }
        std::ofstream(folder + "/" + kPrimaryPlaylist)
            << "#EXTM3U\n#EXT-X-VERSION:3\n"
               "#EXT-X-STREAM-INF:BANDWIDTH=900000,CODECS=\"avc1.42c00d,mp4a.40.2\",AVERAGE-BANDWIDTH=800000,"
               "FRAME-RATE=25.000,RESOLUTION=320x240\n"
            << kRenditionPlaylist << "\n";
        return true;
    }
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
