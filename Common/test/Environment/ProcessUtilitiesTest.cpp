/*
 * Tests finding, launching and ending external programs, using common shell tools. Arguments
 * travel as word lists, and the tests check that shell syntax inside them stays plain text. For
 * process lifetime, scripts write their own pid to a scratch file, which lets the test ask the
 * system whether the process still exists after its handle is disposed of or a launch fails.
 */
#include "CommonTest/FailureOf.h"
#include "CommonTest/ScratchDirectory.h"

#include "Common/Environment/ProcessUtilities.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace environment {
namespace {

using Words = std::vector<std::string>;

// The pid a program wrote into the file, once it is there.
pid_t WaitForPid(const std::string& file, int attempts = 500) {
    // The shell creates the file before echo fills it, so an empty file means trying again. The
    // default of 500 attempts, 10 ms apart, gives about 5 seconds; 0 reports that no pid turned
    // up.
    for (int i = 0; i < attempts; ++i) {
        std::ifstream stream(file);
        pid_t pid = 0;
        if (stream >> pid && pid > 0) {
            return pid;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

bool IsGone(pid_t pid) {
    // Signal 0 delivers nothing and just tests for existence. An ended process that hasn't been
    // reaped still exists, so ESRCH also shows that it was waited for.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

TEST(ProcessUtilitiesTest, CommandsExistWhenTheyAreExecutableFilesDirectlyOrThroughThePath) {
    tavrin::test::ScratchDirectory folder;
    std::ofstream(folder.File("plain")) << "text\n";
    std::ofstream(folder.File("tool")) << "#!/bin/sh\n";
    ::chmod(folder.File("plain").c_str(), 0644);
    ::chmod(folder.File("tool").c_str(), 0755);
    const std::vector<std::pair<std::string, bool>> cases = {
        {"sh", true},
        {"/bin/sh", true},
        {folder.File("tool"), true},
        {folder.File("plain"), false},
        {folder.File(""), false},
        {"no-such-program-of-tavrin", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProcessUtilities::CheckIfCommandExist(c.first), c.second) << c.first;
    }
    EXPECT_THAT(ProcessUtilities::FindExecutable("sh"), testing::EndsWith("/sh"));
}

TEST(ProcessUtilitiesTest, OptionTextSplitsIntoWordsWithoutAnyExpansion) {
    // Quotes group but don't end a word: a''b gives ab, while a separate \"\" gives an empty word.
    // Within double quotes a backslash escapes the quote and the dollar sign but stays in front of
    // q.
    const std::vector<std::pair<std::string, Words>> cases = {
        {"", {}},
        {"  -a   b ", {"-a", "b"}},
        {"-vf 'scale=640:360' x\\ y", {"-vf", "scale=640:360", "x y"}},
        {"'it'\\''s'", {"it's"}},
        {"\"a \\\"b\\\" \\$x \\q\"", {"a \"b\" $x \\q"}},
        {"$(touch /tmp/x) `id` ; | && $HOME", {"$(touch", "/tmp/x)", "`id`", ";", "|", "&&", "$HOME"}},
        {"a''b \"\"", {"ab", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProcessUtilities::SplitWords(c.first), c.second) << c.first;
    }
    EXPECT_THAT(tavrin::test::FailureOf([] { ProcessUtilities::SplitWords("-i 'open"); }),
                testing::HasSubstr("Unterminated single quote in [-i 'open]"));
    EXPECT_THAT(tavrin::test::FailureOf([] { ProcessUtilities::SplitWords("\"open"); }),
                testing::HasSubstr("Unterminated double quote"));
}

TEST(ProcessUtilitiesTest, ArgumentsReachTheProgramsAsGivenAndPipesJoinThem) {
    tavrin::test::ScratchDirectory folder;
    const std::string marker = folder.File("injected");
    const std::string hostile = "a'$(touch " + marker + ")'`touch " + marker + "` | touch " + marker + "; \"b\"";
    const ProcessUtilities processes;
    // The text mixes quotes, substitutions, a pipe and a semicolon. Had a shell interpreted it,
    // the output would differ or the marker file would exist.
    EXPECT_EQ(processes.RunAndReadOutput({{"printf", "%s", hostile}}), hostile);
    EXPECT_FALSE(std::ifstream(marker).good());

    // Each program feeds the next: tavrin becomes TAVRIN, then NIRVAT.
    EXPECT_EQ(processes.RunAndReadOutput({{"printf", "tavrin\\n"}, {"tr", "a-z", "A-Z"}, {"rev"}}), "NIRVAT\n");
    // The first program reads nothing.
    EXPECT_EQ(processes.RunAndReadOutput({{"cat"}}), "");
    // Reading the output of a missing program gives empty text, whereas LaunchProcess reports it
    // with an exception.
    EXPECT_EQ(processes.RunAndReadOutput({{"no-such-program-of-tavrin"}}), "");
    EXPECT_EQ(ProcessUtilities::Describe({{"printf", "%s", "it's here"}, {"tr", "a-z", "A-Z"}}),
              "printf %s 'it'\\''s here' | tr a-z A-Z");
}

// Covers a program that ends on SIGTERM and one that ignores it. Dispose must return with the
// process gone in both cases.
TEST(ProcessUtilitiesTest, DisposingTheHandleEndsAndReapsEveryProgram) {
    tavrin::test::ScratchDirectory folder;
    const ProcessUtilities processes;
    struct Case {
        const char* name;
        std::string pidFile;
        std::string script;
        std::chrono::milliseconds atLeast;
    };
    // $$ is the shell's pid, and exec keeps it, so the first file names the sleep itself. The
    // second script ignores TERM and keeps looping, which forces the stronger ending after the
    // grace period.
    const std::vector<Case> cases = {
        {"ends on SIGTERM", folder.File("a"), "echo $$ > " + folder.File("a") + "; exec sleep 30",
         std::chrono::milliseconds(0)},
        {"ignores SIGTERM", folder.File("b"),
         "trap '' TERM; echo $$ > " + folder.File("b") + "; while :; do sleep 0.05; done",
         ProcessUtilities::kTerminationGrace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto handle = processes.LaunchProcess({{"sh", "-c", c.script}, {"cat"}});
        const pid_t pid = WaitForPid(c.pidFile);
        ASSERT_GT(pid, 0);
        const auto start = std::chrono::steady_clock::now();
        auto clone = handle->Clone();
        handle->Dispose();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(IsGone(pid));
        // The lower bound shows that the stubborn script was given its full grace; for the first
        // case it is zero and demands nothing. The two extra seconds above leave room for a slow
        // machine.
        EXPECT_GE(took, c.atLeast);
        EXPECT_LT(took, ProcessUtilities::kTerminationGrace + std::chrono::seconds(2));
        clone->Dispose();  // already ended: nothing to do
    }
}

TEST(ProcessUtilitiesTest, APipelineThatCannotStartWhollyEndsWhatItStarted) {
    tavrin::test::ScratchDirectory folder;
    const ProcessUtilities processes;
    EXPECT_THAT(tavrin::test::FailureOf([&] {
                    processes.LaunchProcess(
                        {{"sh", "-c", "echo $$ > " + folder.File("pid") + "; exec sleep 30"}, {"no-such-program"}});
                }),
                testing::HasSubstr("Cannot find the program [no-such-program]"));
    // Waits about 200 ms at most (20 attempts), because a missing pid is an acceptable outcome
    // here.
    const pid_t pid = WaitForPid(folder.File("pid"), 20);
    // The first program may not have written its pid before it was ended.
    if (pid > 0) {
        EXPECT_TRUE(IsGone(pid));
    }
    EXPECT_THAT(tavrin::test::FailureOf([&] { processes.LaunchProcess({}); }),
                testing::HasSubstr("Cannot start an empty pipeline"));
}

}  // namespace
}  // namespace environment
}  // namespace tavrin
