/*
 * Checks how command-line words turn into SDK option records, and how refused words turn into
 * error messages. Parse builds an argv, runs a fresh SdkCommandLineParser while both output
 * streams are captured, and hands back an Outcome that the tests inspect. The records are
 * reachable only after a kParsed result, so tests look at the result first and print the captured
 * errors when it differs. Some state outlives a single parse: the stream captures, the environment
 * variables set by one test, and the URI source record published through
 * UriMediaSourceOptionsProvider. The last two tests skip the parser and call the enumeration
 * printers and the value writers directly.
 */
#include "Cli/SdkCommandLineParser.h"
#include "Cli/SdkSpecificCommandLineOptions.h"

#include "Media/UriMediaSourceOptionsProvider.h"

#include "Common/BuildInfo/BuildInfo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/optional/optional_io.hpp>

namespace tavrin {
namespace sdk {
namespace cli {
namespace {

using Record = SdkSpecificCommandLineOptions::Options;
using std::chrono::seconds;

// Result of one parser run. The options pointer is filled only when result equals kParsed; after a
// refusal or a help request it stays null, so it must not be dereferenced before result is known.
struct Outcome {
    int result;
    std::string out;
    std::string err;
    std::shared_ptr<const SdkOptions> options;
};

// Runs one complete parse of the given words as a user would type them after the program name.
// Each call has its own parser, so no parser object is shared between calls. The telemetryOff flag
// goes to the parser's constructor and changes the telemetry default, while environment decides
// whether TAVRIN_ variables are read as well.
Outcome Parse(const std::vector<std::string>& words, bool telemetryOff = false, bool environment = false) {
    // The first element takes the place of the program name, so the caller's words start at index
    // 1. With two words the parser receives a count of 3.
    std::vector<const char*> argv{"TavrinCli"};
    for (const auto& word : words) {
        // Stores pointers into the caller's strings, not copies. They stay valid because words
        // outlives the parser call below and is not changed in between.
        argv.push_back(word.c_str());
    }
    SdkCommandLineParser parser(buildinfo::BuildInfo::GetBuildInfo(), telemetryOff);
    // The bool parameter named environment does not hide the namespace here: a name followed by ::
    // is looked up only among namespaces and types.
    std::shared_ptr<environment::CommandLineArguments> arguments;
    // Googletest permits one capture per stream at a time, so both captures must be ended by the
    // matching GetCaptured calls before Parse runs again. They begin just before the parser call,
    // so that only its output is collected.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Outcome outcome;
    outcome.result = parser.TryReadingCommandLineArguments(static_cast<int>(argv.size()), argv.data(),
                                                           {false, environment}, &arguments);
    // Ending the captures comes before the expectation below; a failure reported while stdout was
    // still captured would end up in the outcome's text and not in the test log.
    outcome.out = testing::internal::GetCapturedStdout();
    outcome.err = testing::internal::GetCapturedStderr();
    // GetSdkOptions throws on a parser that has parsed nothing, so the record is fetched only
    // after success. The shared pointer keeps it alive once the local parser is destroyed.
    if (outcome.result == SdkCommandLineParser::kParsed) {
        EXPECT_NE(arguments, nullptr);
        outcome.options = parser.GetSdkOptions();
    }
    return outcome;
}

// Returns a reference into the record owned by the outcome, so the outcome must be kept for as
// long as the reference is used. It dereferences options unchecked; callers first assert that the
// result is kParsed.
const Record& SdkRecord(const Outcome& outcome) {
    return *outcome.options->sdkSpecificOptions;
}

// Pins the defaults a user gets without typing anything. Changing a default in the options code
// means changing it here as well, and for those shown in the help, such as (=15) and (=capacity),
// in the help test too.
TEST(SdkCommandLineParserTest, WithoutOptionsEveryFieldHoldsItsInitialValue) {
    const auto outcome = Parse({});
    ASSERT_EQ(outcome.result, SdkCommandLineParser::kParsed) << outcome.err;
    const Record& r = SdkRecord(outcome);
    EXPECT_EQ(r.kovraUri.GetText(), SdkSpecificCommandLineOptions::kDefaultKovraUri);
    // Both URIs are present even without their options, unlike the optional fields checked below,
    // and the next two lines dereference them. Hence an assertion that ends the test, not an
    // expectation that carries on.
    ASSERT_TRUE(r.adminApiUri && r.backendUri);
    EXPECT_EQ(r.adminApiUri->GetText(), "");
    EXPECT_EQ(r.backendUri->GetText(), "");
    EXPECT_FALSE(r.applicationId || r.applicationSecret || r.authenticationToken || r.overridingAuthenticationToken ||
                 r.viewingStreamToken || r.publishingStreamToken || r.authenticationAndViewingToken);
    EXPECT_EQ(r.adminApiRequestTimeout, seconds(15));
    EXPECT_EQ(r.kovraConnectionTimeout, seconds(15));
    EXPECT_TRUE(r.exitOnKovraDisconnect);
    EXPECT_EQ(r.mode, Mode::PublishAndSubscribe);
    EXPECT_EQ(r.publisherMode, PublisherMode::Normal);
    // The run times are optional: an empty one compares unequal to any number of seconds, so this
    // also proves that a value is present. A perpetual run leaves the field empty, as the next
    // test shows.
    EXPECT_TRUE(r.publisherRunTime == seconds(75));
    EXPECT_TRUE(r.subscriberRunTime == seconds(60));
    EXPECT_EQ(r.viewersLeftReactionDelay, seconds(30));
    EXPECT_EQ(r.pingService, "capacity");
    EXPECT_EQ(r.memberRole, "Presenter");
    EXPECT_EQ(r.memberStreamType, tavrin::room::StreamType::Presentation);
    EXPECT_EQ(r.streamSelectionStrategy, tavrin::express::StreamSelectionStrategy::MostRecent);
    EXPECT_TRUE(r.enableRenderer && r.enableWildcardTokens && r.deferInitialMemberUpdateUntilFirstData);
    EXPECT_FALSE(r.audioChannelLayout || r.videoFrameRate || r.joinRoomAt || r.bandwidthLimit);
    EXPECT_TRUE(r.tags.empty());
    EXPECT_FALSE(r.appName.empty());
    // This default depends on the telemetryOff argument of Parse, which is false here; the
    // telemetry test below covers the opposite setting.
    EXPECT_TRUE(outcome.options->telemetryLoggingOptions->isEnabled);
}

// Table of accepted inputs. Each row is parsed on its own and its predicate examines the finished
// record, so a row may check several fields at once, for example that the perpetual flag is set
// and the run time is gone.
TEST(SdkCommandLineParserTest, GivenValuesReachTheirFields) {
    struct Case {
        std::vector<std::string> words;
        std::function<bool(const Record&)> holds;
        const char* what;
    };
    // Declared ahead of the table because the two date-time predicates capture it by reference.
    // Both spellings of the moment, with T and Z or with a space, must give this same value.
    const boost::posix_time::ptime endOf2020 = boost::posix_time::time_from_string("2020-12-31 23:59:30");
    // The conversions are not uniform. Durations are stored as whole seconds: 2.5 becomes 3, 499ms
    // becomes 0 and 2ks becomes 2000. A frame rate is cut instead, so 29.97 becomes 29.
    // Enumeration words such as PING or STEREO are accepted in a different case from the
    // enumerator's own spelling.
    const std::vector<Case> cases = {
        {{"--kovra-uri", "wss://backend.example.com/ws"},
         [](const Record& r) { return r.kovraUri.GetText() == "wss://backend.example.com/ws"; },
         "URI word"},
        {{"--mode", "subscribe"}, [](const Record& r) { return r.mode == Mode::Subscribe; }, "mode, any case"},
        {{"--mode", "PING"}, [](const Record& r) { return r.mode == Mode::Ping; }, "mode upper case"},
        {{"--publisher-mode", "onlywhenviewersonline"},
         [](const Record& r) { return r.publisherMode == PublisherMode::OnlyWhenViewersOnline; },
         "publisher mode"},
        {{"--admin-api-request-timeout", "30s"},
         [](const Record& r) { return r.adminApiRequestTimeout == seconds(30); },
         "seconds with unit"},
        {{"--kovra-connection-timeout", "2.5"},
         [](const Record& r) { return r.kovraConnectionTimeout == seconds(3); },
         "halves away from zero"},
        {{"--shutdown-wait-time", "499ms"},
         [](const Record& r) { return r.shutdownWaitTime == seconds(0); },
         "milliseconds round down"},
        {{"--viewers-left-reaction-delay", "2ks"},
         [](const Record& r) { return r.viewersLeftReactionDelay == seconds(2000); },
         "kilo-seconds"},
        {{"--publisher-run-time", "10"},
         [](const Record& r) { return r.publisherRunTime == seconds(10); },
         "run time without the perpetual flag"},
        {{"--publisher-run-time-perpetual"},
         [](const Record& r) { return r.publisherRunTimePerpetual && !r.publisherRunTime; },
         "a perpetual publisher has no run time"},
        {{"--subscriber-run-time", "5", "--subscriber-run-time-perpetual", "true"},
         [](const Record& r) { return r.subscriberRunTimePerpetual && !r.subscriberRunTime; },
         "a perpetual subscriber has no run time, even one given"},
        {{"--exit-on-kovra-disconnect", "false"},
         [](const Record& r) { return !r.exitOnKovraDisconnect; },
         "flag with a value"},
        {{"--enable-wildcard-tokens", "false"},
         [](const Record& r) { return !r.enableWildcardTokens; },
         "flag that needs its value"},
        {{"--tag", "a", "b", "c"},
         [](const Record& r) {
             // A single --tag takes all the words that follow it, here three, and keeps them in
             // the order given.
             return r.tags == std::vector<std::string>{"a", "b", "c"};
         },
         "several tokens"},
        {{"--video-fps", "29.97"},
         [](const Record& r) { return r.videoFrameRate && r.videoFrameRate->value() == 29; },
         "frame rate truncated"},
        {{"--audio-channel-layout", "STEREO"},
         [](const Record& r) { return r.audioChannelLayout == tavrin::kovra::AudioChannelLayout::Stereo; },
         "channel layout"},
        {{"--member-stream-type", "Presentation"},
         [](const Record& r) { return r.memberStreamType == tavrin::room::StreamType::Presentation; },
         "stream type"},
        {{"--member-stream-type", "user"},
         [](const Record& r) { return r.memberStreamType == tavrin::room::StreamType::User; },
         "stream type user"},
        {{"--stream-selection-strategy", "HighAvailability"},
         [](const Record& r) {
             return r.streamSelectionStrategy == tavrin::express::StreamSelectionStrategy::HighAvailability;
         },
         "selection strategy"},
        {{"--join-room-at", "2020-12-31T23:59:30Z"},
         [&](const Record& r) { return r.joinRoomAt == endOf2020; },
         "ISO date-time"},
        {{"--join-room-at", "2020-12-31 23:59:30"},
         [&](const Record& r) { return r.joinRoomAt == endOf2020; },
         "date-time with a space"},
        {{"--bandwidth-limit", "2500000"},
         [](const Record& r) { return r.bandwidthLimit == uint64_t{2500000}; },
         "bandwidth limit"},
        {{"--application-secret", "s3cret word"},
         [](const Record& r) { return r.applicationSecret == std::string("s3cret word"); },
         "text kept whole"},
    };
    // A row that fails to parse ends the test, since there is no record to hand to its predicate.
    // A row that parses but holds the wrong value is reported under its label and the loop goes
    // on.
    for (const auto& c : cases) {
        const auto outcome = Parse(c.words);
        ASSERT_EQ(outcome.result, SdkCommandLineParser::kParsed) << c.what << ": " << outcome.err;
        EXPECT_TRUE(c.holds(SdkRecord(outcome))) << c.what;
    }
}

// Table of refused inputs. The error text is searched for as a part of the captured stderr, so a
// row may give a whole message or just the name of the option that must be mentioned.
TEST(SdkCommandLineParserTest, RefusedValuesNameTheOptionAndTheReason) {
    struct Case {
        std::vector<std::string> words;
        const char* error;
    };
    // Several rows sit next to an accepted form in the previous test. Time units are
    // case-sensitive, so 30s is read but 30S is not; a trailing blank or an unknown unit such as
    // min is refused rather than ignored; a month written as a name does not pass as a date.
    const std::vector<Case> cases = {
        {{"--mode", "Subscriber"}, "mode"},
        {{"--admin-api-request-timeout", "30S"},
         "ERROR: Cannot parse parameter [admin-api-request-timeout]. Unable to convert [30S] to seconds"},
        {{"--shutdown-wait-time", "-1"}, "Unable to convert [-1] to seconds"},
        {{"--kovra-connection-timeout", "5min"}, "Unable to convert [5min] to seconds"},
        {{"--kovra-connection-timeout", "5 "}, "Unable to convert [5 ] to seconds"},
        {{"--video-fps", "30fps"}, "Unable to convert [30fps] to frames per second"},
        {{"--member-stream-type", "screen"}, "Unable to map stream type [screen] to an enum value"},
        {{"--audio-channel-layout", "5.1"}, "Unable to map audio channel layout [5.1] to an enum value"},
        {{"--stream-selection-strategy", "newest"},
         "Unable to map stream selection strategy [newest] to an enum value"},
        {{"--join-room-at", "2020-Dec-31 23:59:30"}, "Misformatted date-time [2020-Dec-31 23:59:30]"},
        {{"--kovra-uri", "wss://a b"}, "kovra-uri"},
        {{"--iterations", "-1"}, "iterations"},
        {{"--enable-wildcard-tokens"}, "enable-wildcard-tokens"},
        {{"--no-such-option"}, "no-such-option"},
        {{"positional"}, ""},
    };
    for (const auto& c : cases) {
        const auto outcome = Parse(c.words);
        EXPECT_EQ(outcome.result, SdkCommandLineParser::kRejected) << c.words[0];
        EXPECT_NE(outcome.err.find(c.error), std::string::npos) << c.words[0] << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    // A parser on which no parse has run has no options to give, so asking for them must throw.
    // Parse relies on this rule when it fetches options only after kParsed.
    SdkCommandLineParser parser(buildinfo::BuildInfo::GetBuildInfo(), false);
    EXPECT_ANY_THROW(parser.GetSdkOptions());
}

// Asking for help is a result of its own, neither kParsed nor kRejected, and Parse therefore
// returns no options for it.
TEST(SdkCommandLineParserTest, HelpListsTheGenericOptionsInTableOrderAndStoresNothing) {
    const auto outcome = Parse({"--help"});
    ASSERT_EQ(outcome.result, SdkCommandLineParser::kHelpOrVersionPrinted) << outcome.err;
    const std::string& help = outcome.out;
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // help begins with the program title.
    EXPECT_EQ(help.rfind("Tavrin CLI", 0), 0u);
    size_t previous = help.find("Generic Options");
    ASSERT_NE(previous, std::string::npos);
    for (const char* row :
         {"--kovra-uri", "--admin-api-uri", "--backend-uri", "--app-name", "--edge-token",
          "--admin-api-request-timeout", "--exit-on-kovra-disconnect", "--mode", "--publisher-mode",
          "--publisher-run-time", "--tag", "--video-fps", "--member-stream-type", "--enable-wildcard-tokens",
          "--stream-selection-strategy", "--join-room-at", "--bandwidth-limit"}) {
        // Starting at the previous match enforces the order of the rows. The added blank stops a
        // name from matching a longer one: --publisher-run-time followed by a blank does not match
        // --publisher-run-time-perpetual.
        const size_t at = help.find(std::string(row) + " ", previous);
        // Must end the test on failure, because at becomes the starting point of the next search.
        ASSERT_NE(at, std::string::npos) << row;
        previous = at;
    }
    // The help wraps its texts: compared with every run of white space made one space.
    std::string flat;
    // White space at the very beginning is dropped, and a line break followed by column padding
    // becomes one blank. A sentence wrapped over two rows can then be found as one string.
    for (const char c : help) {
        // The cast is required: std::isspace has undefined behaviour for negative values, which a
        // plain char can hold for bytes above 127.
        if (!std::isspace(static_cast<unsigned char>(c))) {
            flat.push_back(c);
        } else if (!flat.empty() && flat.back() != ' ') {
            flat.push_back(' ');
        }
    }
    for (const char* text :
         {"Working mode can be one of: PublishAndSubscribe, Publish, Subscribe, GetUserMedia, ListDevices, Ping",
          "Publisher mode can be one of: Normal, OnlyWhenViewersOnline, OnlyWhenViewersOnlineWithoutStoppingDevice",
          "(=15)", "(=presentation)", "(=mostrecent)", "(=PublishAndSubscribe)", "(=capacity)", "e.g. \"Presenter\""}) {
        // These texts are looked for anywhere in the flattened help, without regard to order. The
        // values in the form (=...) are the announced defaults, so they must agree with what a
        // parse without options yields.
        EXPECT_NE(flat.find(text), std::string::npos) << text << "\n" << help;
    }
    // Help together with an unknown option: only the error.
    const auto both = Parse({"--help", "--no-such-option"});
    // The unknown option decides the result even though --help comes first on the command line.
    EXPECT_EQ(both.result, SdkCommandLineParser::kRejected);
    EXPECT_EQ(both.out, "");
}

TEST(SdkCommandLineParserTest, TelemetryDefaultAndEnvironmentVariables) {
    // Passing true for telemetryOff only changes the default; the next line shows that an explicit
    // --telemetry-enabled still switches telemetry on.
    EXPECT_FALSE(Parse({}, true).options->telemetryLoggingOptions->isEnabled);
    EXPECT_TRUE(Parse({"--telemetry-enabled", "true"}, true).options->telemetryLoggingOptions->isEnabled);

    // The environment belongs to the whole process, so these variables would be seen by later
    // tests that read it. The lower-case listdevices also shows that a variable's value is matched
    // without regard to case.
    setenv("TAVRIN_MODE", "listdevices", 1);
    setenv("TAVRIN_PING_WORKERS", "4", 1);
    const auto fromEnvironment = Parse({"--ping-workers", "2"}, false, true);
    // Runs while both variables are still set. Only that order proves that a parse with the
    // environment switched off ignores them, and not merely that they are missing.
    const auto withoutEnvironment = Parse({}, false, false);
    // Removed before the first assertion: a failed ASSERT returns from the test at once and would
    // otherwise leave the variables set for the tests that follow.
    unsetenv("TAVRIN_MODE");
    unsetenv("TAVRIN_PING_WORKERS");
    ASSERT_EQ(fromEnvironment.result, SdkCommandLineParser::kParsed) << fromEnvironment.err;
    EXPECT_EQ(SdkRecord(fromEnvironment).mode, Mode::ListDevices);
    // The command line wins over the environment.
    EXPECT_EQ(SdkRecord(fromEnvironment).pingWorkers, 2u);
    EXPECT_EQ(SdkRecord(withoutEnvironment).mode, Mode::PublishAndSubscribe);
}

// Each Parse call uses a separate parser, so this guards against values kept in state common to
// all parsers: the first record must still read "first" after the second parse has finished.
TEST(SdkCommandLineParserTest, ParsedRecordsSurviveTheNextParse) {
    const auto first = Parse({"--stream-id", "first"});
    const auto second = Parse({"--stream-id", "second"});
    EXPECT_EQ(SdkRecord(first).streamId, "first");
    EXPECT_EQ(SdkRecord(second).streamId, "second");
}

// The capture-card group: every field empty without its option, each option to its field, the four
// behaviours read exactly as written, a boolean that needs its value, no pairing enforced.
TEST(SdkCommandLineParserTest, CaptureCardOptionsReachTheirRecord) {
    using media::NoSignalBehavior;
    // The parse without options comes first, to show that the values found later come from the
    // words given and are not defaults.
    const auto none = Parse({});
    ASSERT_EQ(none.result, SdkCommandLineParser::kParsed) << none.err;
    const auto& empty = *none.options->deckLinkMediaSourceOptions;
    EXPECT_FALSE(empty.device || empty.doubleDeinterlaceRate || empty.frameSkipRatio || empty.noSignalBehavior ||
                 empty.noSignalImageFileName);

    // The device name contains blanks yet is one argument, so it must arrive whole. The word yes
    // is accepted as a boolean and stored as true.
    const auto given =
        Parse({"--capture-card-device", "DeckLink Mini Recorder", "--capture-card-double-deinterlace-rate", "yes",
               "--capture-card-frame-skip-ratio", "2", "--capture-card-no-signal-behavior", "use-image",
               "--capture-card-no-signal-image-filename", "/tmp/no-signal.bmp"});
    ASSERT_EQ(given.result, SdkCommandLineParser::kParsed) << given.err;
    const auto& record = *given.options->deckLinkMediaSourceOptions;
    EXPECT_EQ(record.device, std::string("DeckLink Mini Recorder"));
    EXPECT_EQ(record.doubleDeinterlaceRate, true);
    EXPECT_EQ(record.frameSkipRatio, uint64_t{2});
    EXPECT_EQ(record.noSignalBehavior, NoSignalBehavior::UseImage);
    EXPECT_EQ(record.noSignalImageFileName, std::string("/tmp/no-signal.bmp"));

    // Used in both directions: the word is parsed to the enumerator and the enumerator is turned
    // back into the word. A new behaviour needs a row here to have both directions covered.
    const std::pair<const char*, NoSignalBehavior> behaviours[] = {{"terminate", NoSignalBehavior::Terminate},
                                                                   {"repeat-last", NoSignalBehavior::RepeatLast},
                                                                   {"ignore", NoSignalBehavior::Ignore},
                                                                   {"use-image", NoSignalBehavior::UseImage}};
    for (const auto& [text, behaviour] : behaviours) {
        const auto outcome = Parse({"--capture-card-no-signal-behavior", text});
        ASSERT_EQ(outcome.result, SdkCommandLineParser::kParsed) << text << ": " << outcome.err;
        EXPECT_EQ(outcome.options->deckLinkMediaSourceOptions->noSignalBehavior, behaviour) << text;
        EXPECT_EQ(ToStdString(behaviour), text);
    }
    // The number 7 belongs to none of the four behaviours; the conversion must then give the type
    // name and the number instead of failing.
    EXPECT_EQ(ToStdString(static_cast<NoSignalBehavior>(7)), "[Unknown tavrin::media::NoSignalBehavior=7]");

    struct Refused {
        std::vector<std::string> words;
        const char* error;
    };
    // Unlike --mode, the behaviour words are matched in their exact case, so USE-IMAGE is refused
    // although use-image is valid. The double-deinterlace option is refused both without a value
    // and with a word that is no boolean.
    const std::vector<Refused> refused = {
        {{"--capture-card-no-signal-behavior", "USE-IMAGE"},
         "ERROR: Cannot parse parameter [capture-card-no-signal-behavior]. Unknown no-signal behavior [USE-IMAGE]."},
        {{"--capture-card-no-signal-behavior", "black"}, "Unknown no-signal behavior [black]."},
        {{"--capture-card-double-deinterlace-rate"}, "capture-card-double-deinterlace-rate"},
        {{"--capture-card-double-deinterlace-rate", "maybe"}, "capture-card-double-deinterlace-rate"},
        {{"--capture-card-frame-skip-ratio", "half"}, "capture-card-frame-skip-ratio"},
        {{"--capture-card-frame-skip-ratio", "-2"}, "capture-card-frame-skip-ratio"},
    };
    for (const auto& c : refused) {
        const auto outcome = Parse(c.words);
        // The last word labels a failure because the option names repeat between rows, while the
        // last words tell them apart.
        EXPECT_EQ(outcome.result, SdkCommandLineParser::kRejected) << c.words.back();
        EXPECT_NE(outcome.err.find(c.error), std::string::npos) << c.words.back() << ": " << outcome.err;
    }

    const auto help = Parse({"--help"});
    // All searches below start at this heading, so a mention of an option earlier in the help
    // cannot satisfy them.
    const size_t section = help.out.find("DeckLink Source Options");
    ASSERT_NE(section, std::string::npos) << help.out;
    size_t at = section;
    for (const char* option :
         {"--capture-card-device", "--capture-card-double-deinterlace-rate", "--capture-card-no-signal-behavior",
          "--capture-card-no-signal-image-filename", "--capture-card-frame-skip-ratio"}) {
        // Each name is searched for from the position of the one before it, so a row out of order
        // fails even though it is in the help.
        const size_t next = help.out.find(option, at);
        ASSERT_NE(next, std::string::npos) << option << " after its predecessor";
        at = next;
    }
    // The help text as one line: the columns wrap it.
    std::string flat;
    // Only the text from the section heading onwards is flattened, which keeps the sentence below
    // from being matched in the part before it.
    for (const char c : help.out.substr(section)) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            flat += c;
        } else if (!flat.empty() && flat.back() != ' ') {
            flat += ' ';
        }
    }
    EXPECT_NE(flat.find("Valid values are: terminate, repeat-last, ignore, and use-image. When using use-image, the "
                        "--capture-card-no-signal-image-filename option must be specified."),
              std::string::npos)
        << flat;
}

// The ancillary-data group: pipe settings under either name, byte sizes with their prefixes, and the
// Nielsen tags all or none, with a breakout code below 100.
TEST(SdkCommandLineParserTest, AncillaryDataOptionsReachTheirRecordAndTheNielsenTagsComeAllOrNone) {
    // Without options no field of the group is set; the breakout code is the exception, being a
    // plain number that starts at 0.
    const auto none = Parse({});
    ASSERT_EQ(none.result, SdkCommandLineParser::kParsed) << none.err;
    const auto& empty = *none.options->ancillaryDataOptions;
    EXPECT_FALSE(empty.pipeName || empty.pipeBufferSize || empty.nielsenInfoTags || empty.syntheticDeviceInputFile ||
                 empty.outputFile);
    EXPECT_EQ(empty.nielsenBreakoutCode, 0u);

    struct Size {
        const char* text;
        uint64_t bytes;
    };
    // The prefixes are binary: 64KiB is 64 * 1024 = 65536, 4MiB is 4 * 1024 * 1024 = 4194304, and
    // a fraction is allowed, so 1.5KiB is 1536. A bare number counts bytes, and the word Unset is
    // accepted as 0.
    for (const auto& size :
         {Size{"64KiB", 65536}, Size{"4MiB", 4194304}, Size{"1.5KiB", 1536}, Size{"100", 100}, Size{"Unset", 0}}) {
        const auto outcome = Parse({"--ancillary-data-pipe-buffer-size", size.text});
        ASSERT_EQ(outcome.result, SdkCommandLineParser::kParsed) << size.text << ": " << outcome.err;
        EXPECT_EQ(outcome.options->ancillaryDataOptions->pipeBufferSize, size.bytes) << size.text;
    }
    // The capture-card names fill the same pipeName and pipeBufferSize fields as the shorter ones.
    // The spelling is not regular: the buffer size alias has no "data" in it.
    const auto aliases =
        Parse({"--capture-card-ancillary-data-pipe-name", "/tmp/ancillary", "--capture-card-ancillary-pipe-buffer-size",
               "2KiB", "--capture-card-ancillary-data-output-file", "/tmp/ancillary.txt"});
    ASSERT_EQ(aliases.result, SdkCommandLineParser::kParsed) << aliases.err;
    EXPECT_EQ(aliases.options->ancillaryDataOptions->pipeName, std::string("/tmp/ancillary"));
    EXPECT_EQ(aliases.options->ancillaryDataOptions->pipeBufferSize, uint64_t{2048});
    EXPECT_EQ(aliases.options->ancillaryDataOptions->outputFile, std::string("/tmp/ancillary.txt"));

    // A complete set of the four tags that belong together. The accepted cases and the breakout
    // code refusals are built from copies of it.
    const std::vector<std::string> tags = {"--nielsen-vendor-id",      "7", "--nielsen-system-version", "10.1a",
                                           "--nielsen-distributor-id", "D", "--nielsen-device-id",      "E"};
    // Here 0 means that the option is left out, so the first round checks that the tags suffice
    // without a breakout code and that the code then reads 0. The other two rounds pass 98 and 99
    // explicitly.
    for (const uint64_t code : {0u, 98u, 99u}) {
        auto words = tags;
        if (code != 0) {
            words.insert(words.end(), {"--nielsen-breakout-code", std::to_string(code)});
        }
        const auto outcome = Parse(words);
        ASSERT_EQ(outcome.result, SdkCommandLineParser::kParsed) << code << ": " << outcome.err;
        const auto& made = outcome.options->ancillaryDataOptions->nielsenInfoTags;
        // There are two levels to check, the outer value and the pointer inside it, before
        // (*made)-> may be used.
        ASSERT_TRUE(made && *made) << code;
        EXPECT_EQ((*made)->vendorId, 7u);
        EXPECT_EQ((*made)->systemVersion, "10.1a") << "four characters are announced, not enforced";
        EXPECT_EQ((*made)->distributorId, "D");
        EXPECT_EQ((*made)->deviceId, "E");
        EXPECT_EQ((*made)->breakoutCode, code);
    }
    // A code of 0 without any tags passes, whereas 5 without tags is refused below. Zero therefore
    // counts as no code given and does not call for the four tags.
    const auto explicitZero = Parse({"--nielsen-breakout-code", "0"});
    EXPECT_EQ(explicitZero.result, SdkCommandLineParser::kParsed) << explicitZero.err;

    const char* const allOrNone =
        "Options validation failed: Either all or none of the Nielsen info tags --nielsen-device-id, "
        "--nielsen-distributor-id, --nielsen-system-version, --nielsen-vendor-id should be specified";
    struct Refused {
        std::vector<std::string> words;
        std::string error;
    };
    // Copies the full tag set and appends a code, leaving tags itself unchanged. With all four
    // tags present the all-or-none rule is met, so a refusal must come from the check of the code.
    auto withCode = [&tags](const char* code) {
        auto words = tags;
        words.insert(words.end(), {"--nielsen-breakout-code", code});
        return words;
    };
    // Covers two stages. Malformed sizes and negative numbers fail while a single option is read;
    // the tag rule fails only when the options are looked at together, which is why its message
    // starts with "Options validation failed".
    const std::vector<Refused> refused = {
        {{"--nielsen-vendor-id", "7", "--nielsen-system-version", "1"}, allOrNone},
        {{"--nielsen-breakout-code", "5"}, allOrNone},
        {{"--nielsen-device-id", "E"}, allOrNone},
        {withCode("100"), "Nielsen breakout code [100] is invalid because it should be less than 99"},
        {withCode("255"), "Nielsen breakout code [255] is invalid"},
        {{"--ancillary-data-pipe-buffer-size", "-1"},
         "ERROR: Cannot parse parameter [ancillary-data-pipe-buffer-size]. Misformatted filesystem object size [-1]"},
        {{"--ancillary-data-pipe-buffer-size", "big"}, "Misformatted filesystem object size [big]"},
        {{"--nielsen-vendor-id", "-7"}, "nielsen-vendor-id"},
    };
    for (const auto& c : refused) {
        const auto outcome = Parse(c.words);
        EXPECT_EQ(outcome.result, SdkCommandLineParser::kRejected) << c.words.back();
        EXPECT_NE(outcome.err.find(c.error), std::string::npos) << c.words.back() << ": " << outcome.err;
    }

    const auto help = Parse({"--help"});
    const size_t section = help.out.find("Ancillary data options");
    ASSERT_NE(section, std::string::npos) << help.out;
    size_t at = section;
    // The order of this list is the order required in the help: both deprecated pipe names come
    // before their replacements.
    for (const char* option : {"--capture-card-ancillary-data-pipe-name", "--capture-card-ancillary-pipe-buffer-size",
                               "--ancillary-data-pipe-name", "--ancillary-data-pipe-buffer-size",
                               "--capture-card-ancillary-input-file-for-synthetic-device", "--nielsen-vendor-id",
                               "--nielsen-system-version", "--nielsen-breakout-code", "--nielsen-distributor-id",
                               "--nielsen-device-id", "--capture-card-ancillary-data-output-file"}) {
        const size_t next = help.out.find(option, at);
        ASSERT_NE(next, std::string::npos) << option << " after its predecessor";
        at = next;
    }
    // This search uses the help as printed, not a flattened copy, so the phrase must stand
    // unbroken on one row. Rewording or widening the help columns can make it wrap and fail here.
    EXPECT_NE(help.out.find("(deprecated, please use --ancillary-data-pipe-name", section), std::string::npos)
        << help.out;
}

// The URI source group: its defaults, each kind of option to its field, "WxH" dimensions, and the
// record published to the URI source builders by every parse.
TEST(SdkCommandLineParserTest, UriSourceOptionsReachTheirRecordAndThePublishedOne) {
    using std::chrono::milliseconds;
    // This outcome is kept until after the second parse, where it serves to show that an earlier
    // record is not overwritten.
    const auto none = Parse({});
    ASSERT_EQ(none.result, SdkCommandLineParser::kParsed) << none.err;
    const auto& defaults = *none.options->uriMediaSourceOptions;
    EXPECT_EQ(defaults.retry, 3u);
    EXPECT_EQ(defaults.prerollDelay, milliseconds(250));
    EXPECT_EQ(defaults.prerollSkipDuration, milliseconds(0));
    EXPECT_EQ(defaults.jitterBufferDuration, milliseconds(0));
    EXPECT_EQ(defaults.readTimeout, milliseconds(60000));
    EXPECT_EQ(defaults.readTimeoutForFirstFrame, milliseconds(60000));
    EXPECT_EQ(defaults.maximumDriftBetweenTracks, milliseconds(60000));
    EXPECT_EQ(defaults.namedPipeOutputBufferSizeMb, 1u);
    EXPECT_EQ(defaults.namedPipeInputBufferSizeMb, 1u);
    EXPECT_TRUE(defaults.videoFpsMaxRoundToMultiple && defaults.audioCompensateToMatchTimestamp);
    EXPECT_FALSE(defaults.dontRunFfmpeg);
    EXPECT_FALSE(defaults.uri || defaults.inputExecutable || defaults.probeExecutable || defaults.probeInputOptions ||
                 defaults.videoDimensionsMax || defaults.videoFps || defaults.videoFpsMax);
    EXPECT_TRUE(defaults.inputOptions.empty() && defaults.videoMapping.empty() && defaults.audioOptions.empty());
    // Has to run before the next Parse, because that call publishes its own record in place of
    // this one.
    EXPECT_EQ(media::UriMediaSourceOptionsProvider::Get(), none.options->uriMediaSourceOptions);

    // The value -re begins with a dash and must still be taken as the value of the input options,
    // not as an option itself.
    const auto given = Parse({"--source-uri", "rtsp://example.com/cam", "--source-uri-input-options", "-re",
                              "--source-uri-video-dimensions-max", "1280x720", "--source-uri-video-fps-max", "30",
                              "--source-uri-video-fps-max-round-to-multiple", "false", "--source-uri-retry", "5",
                              "--source-uri-preroll-delay", "100", "--source-uri-named-pipe-input-buffer-size-mb", "8",
                              "--probe-executable", "/usr/bin/ffprobe"});
    ASSERT_EQ(given.result, SdkCommandLineParser::kParsed) << given.err;
    const auto& record = *given.options->uriMediaSourceOptions;
    ASSERT_TRUE(record.uri);
    EXPECT_EQ(record.uri->GetType(), media::UriType::rtsps);
    EXPECT_EQ(record.inputOptions, "-re");
    ASSERT_TRUE(record.videoDimensionsMax);
    EXPECT_EQ(record.videoDimensionsMax->width, 1280u);
    EXPECT_EQ(record.videoDimensionsMax->height, 720u);
    ASSERT_TRUE(record.videoFpsMax);
    EXPECT_EQ(record.videoFpsMax->value(), 30u);
    EXPECT_FALSE(record.videoFpsMaxRoundToMultiple);
    EXPECT_EQ(record.retry, 5u);
    EXPECT_EQ(record.prerollDelay, milliseconds(100));
    EXPECT_EQ(record.namedPipeInputBufferSizeMb, 8u);
    EXPECT_EQ(record.probeExecutable, std::string("/usr/bin/ffprobe"));
    // The provider now returns the record of the second parse, so code that reads it sees the
    // latest parse and not the first one.
    EXPECT_EQ(media::UriMediaSourceOptionsProvider::Get(), given.options->uriMediaSourceOptions);
    EXPECT_EQ(none.options->uriMediaSourceOptions->retry, 3u) << "an earlier record keeps its values";

    pipeline::video::Dimensions dimensions;
    std::string error;
    // The form is strict: a lower-case x, one number on each side, no blanks, no sign and nothing
    // after the height. The rows break these rules one by one, and the message must quote the
    // input unchanged.
    for (const char* refused : {"1280X720", "x720", "1280x", "1280x720x2", "1280 x 720", "-1x720", "wide"}) {
        EXPECT_FALSE(media::UriMediaSourceCommandLineOptions::TryReadDimensions(refused, &dimensions, &error));
        EXPECT_EQ(error, std::string("Misformatted dimensions string [") + refused + "] (must be of form WxH)");
    }
    std::string text;
    // The writer produces the very form the reader demands, width first: {1920, 1080} becomes
    // 1920x1080.
    ASSERT_TRUE(media::UriMediaSourceCommandLineOptions::TryWriteDimensions({1920, 1080}, &text, &error));
    EXPECT_EQ(text, "1920x1080");
    // Repeats one refused string through the whole parser, which puts the option's name in front
    // of the reader's message.
    const auto bad = Parse({"--source-uri-video-dimensions-max", "1280X720"});
    EXPECT_EQ(bad.result, SdkCommandLineParser::kRejected);
    EXPECT_NE(bad.err.find("ERROR: Cannot parse parameter [source-uri-video-dimensions-max]. Misformatted dimensions "
                           "string [1280X720] (must be of form WxH)"),
              std::string::npos)
        << bad.err;
    // The retry count is unsigned; a negative number must be refused and not wrapped round to a
    // huge count.
    EXPECT_EQ(Parse({"--source-uri-retry", "-1"}).result, SdkCommandLineParser::kRejected);
}

TEST(SdkCliEnumerationTest, PrintersWriteNamesAndTheUnknownForm) {
    // Generic so that one helper serves both enumerations. It goes through operator<<, the same
    // way a log or test message would print them.
    const auto printed = [](const auto& value) {
        std::ostringstream stream;
        stream << value;
        return stream.str();
    };
    EXPECT_EQ(printed(Mode::Ping), "Ping");
    EXPECT_EQ(printed(static_cast<Mode>(7)), "[Unknown tavrin::sdk::cli::Mode=7]");
    EXPECT_EQ(printed(PublisherMode::OnlyWhenViewersOnlineWithoutStoppingDevice),
              "OnlyWhenViewersOnlineWithoutStoppingDevice");
    // The value is 2^32 + 3 and the expected text shows 3, so only the low 32 bits reach the
    // output. The remaining 3 must still be reported as unknown and not as a named mode.
    EXPECT_EQ(printed(static_cast<PublisherMode>(0x100000003)), "[Unknown tavrin::sdk::cli::PublisherMode=3]");
}

TEST(SdkSpecificCommandLineOptionsTest, WritersRefuseValuesOutsideTheirEnumerations) {
    // Starts with a marker so that the check after the first refusal can prove that a failing
    // writer leaves its output alone.
    std::string text = "unchanged";
    std::string error;
    // The casts make enumerators that do not exist, which no command line could produce. A writer
    // must return false and explain itself in error rather than write some default word.
    EXPECT_FALSE(
        SdkSpecificCommandLineOptions::TryWriteStreamType(static_cast<tavrin::room::StreamType>(7), &text, &error));
    EXPECT_EQ(error, "Unknown stream type [7]");
    EXPECT_EQ(text, "unchanged");
    EXPECT_FALSE(SdkSpecificCommandLineOptions::TryWriteStreamSelectionStrategy(
        static_cast<tavrin::express::StreamSelectionStrategy>(4), &text, &error));
    EXPECT_EQ(error, "Unknown stream selection strategy []");
    EXPECT_FALSE(SdkSpecificCommandLineOptions::TryWriteAudioChannelLayout(
        static_cast<tavrin::kovra::AudioChannelLayout>(9), &text, &error));
    EXPECT_EQ(error, "Unknown audio channel layout [9]");

    // Includes 250 microseconds, so that the round trip also covers the fractional part. The
    // written form has T between date and time, six decimals and a closing Z.
    const boost::posix_time::ptime time = boost::posix_time::time_from_string("2020-12-31 23:59:30.000250");
    ASSERT_TRUE(SdkSpecificCommandLineOptions::TryWriteDateTime(time, &text, &error));
    EXPECT_EQ(text, "2020-12-31T23:59:30.000250Z");
    boost::posix_time::ptime read;
    // Reads back exactly what the writer produced, which is why the write is asserted first. An
    // equal time proves that the two functions agree on the format and lose no microseconds.
    ASSERT_TRUE(SdkSpecificCommandLineOptions::TryReadDateTime(text, &read, &error)) << error;
    EXPECT_EQ(read, time);
}

}  // namespace
}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
