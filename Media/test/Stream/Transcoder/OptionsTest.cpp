/*
 * Checks two things that transcoder options rest on: which alternative the options variant holds,
 * and how an environment variable overrides the requested playout buffer. The override cases go
 * through a table that sets or clears the variable before each lookup, then through malformed
 * values that must raise an exception. The variable belongs to the whole process, so each step
 * sets its own state and the last one clears it.
 */
#include "Media/Stream/Transcoder/Options.h"

#include "Common/Environment/OverrideUtilities.h"
#include "Common/Logging/Logger.h"
#include "Common/System/TavrinException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {
namespace {

using std::chrono::milliseconds;

constexpr char kPlayoutBufferOverride[] = "TAVRIN_PLAYOUT_BUFFER_OVERRIDE";

// The order of the alternatives is fixed here because code may select by index: 0 is video, 1 is
// audio.
TEST(TranscoderOptionsTest, OptionsHoldVideoFirstOrAudioSecond) {
    VideoOptions video;
    video.outputMediaProtocol = pipeline::MediaProtocol::kH264;
    video.encoderOptions.bitRate = system::BitsPerSecond(1500000);
    Options options = video;
    EXPECT_EQ(options.index(), 0u);
    EXPECT_EQ(std::get<VideoOptions>(options).encoderOptions.bitRate, system::BitsPerSecond(1500000));
    // Error correction is off unless a caller fills in this optional.
    EXPECT_FALSE(std::get<VideoOptions>(options).fecOptions.has_value());

    // Assigning audio options replaces the video alternative held so far. The braces fill the
    // fields in order of declaration, the protocol before the buffer.
    options = AudioOptions{pipeline::MediaProtocol::kOpus, milliseconds(120)};
    EXPECT_EQ(options.index(), 1u);
    EXPECT_EQ(std::get<AudioOptions>(options).playoutBuffer, milliseconds(120));
}

// The playout buffer of a conversion: what the remote description asks for, unless overridden.
TEST(TranscoderOptionsTest, PlayoutBufferOverride) {
    const auto logger = std::make_shared<logging::Logger>("TranscoderOptionsTest", boost::none, false);
    struct Row {
        const char* value;  // null: unset
        std::optional<milliseconds> asked;
        std::optional<milliseconds> expected;
    };
    // An override wins over the requested value, so 500 against 300 gives 500, and it also applies
    // when nothing was requested. Negative numbers pass through unchanged, while an empty string
    // counts as unset and leaves the 300.
    const std::vector<Row> rows = {
        {nullptr, std::nullopt, std::nullopt},         {nullptr, milliseconds(300), milliseconds(300)},
        {"250", std::nullopt, milliseconds(250)},      {"300", milliseconds(300), milliseconds(300)},
        {"500", milliseconds(300), milliseconds(500)}, {"-20", std::nullopt, milliseconds(-20)},
        {"", milliseconds(300), milliseconds(300)},
    };
    for (const auto& row : rows) {
        // A null pointer cannot be used as trace text, so the unset rows get a word of their own.
        SCOPED_TRACE(row.value ? row.value : "unset");
        // Clearing matters even for the first rows, since the variable may be inherited from the
        // environment that started the tests.
        if (row.value) {
            ::setenv(kPlayoutBufferOverride, row.value, 1);
        } else {
            ::unsetenv(kPlayoutBufferOverride);
        }
        EXPECT_EQ(environment::OverrideUtilities::GetOverrideOrDefault<milliseconds>(kPlayoutBufferOverride, row.asked,
                                                                                     logger),
                  row.expected);
    }
    // The whole string must be an integer: a unit suffix, a leading space and a fraction are each
    // refused, not cut down to the part that parses.
    for (const char* malformed : {"250ms", " 250", "2.5"}) {
        SCOPED_TRACE(malformed);
        ::setenv(kPlayoutBufferOverride, malformed, 1);
        try {
            environment::OverrideUtilities::GetOverrideOrDefault<milliseconds>(kPlayoutBufferOverride, std::nullopt,
                                                                               logger);
            ADD_FAILURE() << "no exception";
        } catch (const system::TavrinException& error) {
            // The message has to quote the rejected text and name the variable, so that a bad
            // setting can be found from the error alone.
            EXPECT_THAT(error.what(), ::testing::HasSubstr(std::string("Unable to convert string [") + malformed +
                                                           "] to [long long] while reading environment variable [" +
                                                           kPlayoutBufferOverride + "]"));
        }
    }
    ::unsetenv(kPlayoutBufferOverride);
}

}  // namespace
}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
