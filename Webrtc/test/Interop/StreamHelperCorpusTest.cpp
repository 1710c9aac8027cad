/*
 * Runs the StreamHelper queries against the .sdp files of a shared corpus and compares the answers
 * with what regular expressions find in the same text. A file is normalised to LF, split at its m=
 * lines, and each audio or video section is joined to the session lines again and parsed alone.
 * The parsed description becomes a stream origin, which is then queried. The expected values come
 * from the raw text and not from the parser, so a parsing error cannot hide itself on both sides.
 */
#include "CommonTest/InteropCorpus.h"
#include "Webrtc/StreamHelper.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

// Drops every carriage return and ends non-empty text with a newline. A file that cannot be opened
// gives an empty string, which Split turns into no sections.
std::string ReadLf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    std::string text;
    for (const char c : content.str()) {
        if (c != '\r') {
            text += c;
        }
    }
    if (!text.empty() && text.back() != '\n') {
        text += '\n';
    }
    return text;
}

// The session lines, and each media section's lines, of a description's text.
struct SplitText {
    std::string session;
    std::vector<std::string> sections;
};

// A line starting with m= opens a new section, and lines before the first one belong to the
// session. "v=0", "m=audio ...", "a=x", "m=video ..." give one session line and two sections, the
// first holding two lines.
SplitText Split(const std::string& text) {
    SplitText split;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("m=", 0) == 0) {
            split.sections.emplace_back();
        }
        (split.sections.empty() ? split.session : split.sections.back()) += line + "\n";
    }
    return split;
}

// Each audio and video section of every description in the corpus, alone as the description of a
// stream, answers the media side's questions; rtpmap lines read here with a regular expression
// say what the answers must be.
TEST(StreamHelperCorpusTest, EveryRealAudioAndVideoSectionIsAnsweredAsItsRtpmapLinesSay) {
    StreamTestServices services;
    // For "a=rtpmap:111 opus/48000/2" the groups are 111, opus and 48000; the channel count stays
    // unmatched.
    const std::regex rtpmap(R"(^a=rtpmap:(\d+) ([^/\s]+)/(\d+))");
    // For "m=audio 9 UDP/TLS/RTP/SAVPF 111 0" group 2 is " 111 0". Other media kinds do not match
    // and are skipped.
    const std::regex mediaLine(R"(^m=(audio|video) \d+ \S+((?: \d+)+))");
    int sectionsChecked = 0;
    int payloadTypesWithoutRtpmap = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tavrin::test::InteropCorpus("sdp"))) {
        if (entry.path().extension() != ".sdp") {
            continue;
        }
        const auto split = Split(ReadLf(entry.path()));
        for (const auto& section : split.sections) {
            std::smatch media;
            if (!std::regex_search(section, media, mediaLine)) {
                continue;
            }
            // The session lines go in front because a section alone is not a complete description.
            const auto sdp = services.sdpSupport.Read(split.session + section);
            if (!sdp) {
                continue;  // sections the reader refuses are the reader's tests' business
            }
            SCOPED_TRACE(entry.path().filename().string() + "\n" + section);
            std::vector<uint32_t> listed;
            std::istringstream numbers(media[2].str());
            for (uint32_t value; numbers >> value;) {
                listed.push_back(value);
            }
            std::map<uint32_t, uint32_t> expectedRates;
            std::istringstream lines(section);
            for (std::string line; std::getline(lines, line);) {
                std::smatch match;
                if (std::regex_search(line, match, rtpmap)) {
                    // With emplace, the first of two rtpmap lines for the same payload type wins.
                    expectedRates.emplace(std::stoul(match[1].str()), std::stoul(match[3].str()));
                }
            }

            const std::shared_ptr<IStream> stream = services.streamFactory->CreateStreamOrigin(sdp);
            const auto payloadTypes = StreamHelper::GetRtpPayloadTypes(stream);
            // Must be fatal, since the loop below indexes payloadTypes by positions in listed.
            ASSERT_EQ(payloadTypes.size(), listed.size());
            for (size_t i = 0; i < listed.size(); ++i) {
                EXPECT_EQ(payloadTypes[i], protocol::sdp::SdpRtpPayloadType(listed[i]));
            }
            const auto rates = StreamHelper::GetPayloadTypeToClockRateMapping(stream);
            size_t mappedListed = 0;
            for (const uint32_t payloadType : listed) {
                const auto expected = expectedRates.find(payloadType);
                const auto found = rates.find(protocol::sdp::SdpRtpPayloadType(payloadType));
                // A payload type listed without an rtpmap line must be absent from the mapping,
                // not given a default rate.
                if (expected == expectedRates.end()) {
                    EXPECT_EQ(found, rates.end()) << "payload type " << payloadType;
                    ++payloadTypesWithoutRtpmap;
                    continue;
                }
                ++mappedListed;
                ASSERT_NE(found, rates.end()) << "payload type " << payloadType;
                EXPECT_EQ(found->second, expected->second) << "payload type " << payloadType;
            }
            EXPECT_EQ(StreamHelper::GetMediaProtocols(stream).size(), mappedListed);
            EXPECT_EQ(StreamHelper::GetMediaType(stream),
                      media[1] == "audio" ? pipeline::MediaType::kAudio : pipeline::MediaType::kVideo);
            if (mappedListed > 0) {
                // The expected rate is that of the first payload type in m= line order, not the
                // lowest number: for "111 0" with rates 48000 and 8000 it is 48000. The enclosing
                // condition ensures such a type exists, so the lambda's fallback is not reached.
                EXPECT_EQ(StreamHelper::GetFirstClockRate(stream), expectedRates.at([&] {
                    for (const uint32_t payloadType : listed) {
                        if (expectedRates.count(payloadType) != 0) {
                            return payloadType;
                        }
                    }
                    return listed.front();
                }()));
            }
            protocol::bitrate::BitRateControlsType controls;
            StreamHelper::UpdateBitRateControls(stream, &controls);
            StreamHelper::GetSdpOriginationType(stream);
            ++sectionsChecked;
        }
    }
    // Without this floor the test would pass on an empty corpus, or if the reader refused every
    // section.
    EXPECT_GE(sectionsChecked, 20) << "the corpus holds more audio and video sections than were read";
    RecordProperty("sections", sectionsChecked);
    RecordProperty("payloadTypesWithoutRtpmap", payloadTypesWithoutRtpmap);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
