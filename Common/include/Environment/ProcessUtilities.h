#pragma once

#include "Common/Disposable/IDisposable.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace environment {

// Starts external programs without a shell: every argument reaches its program as given, so no text
// in an argument (quotes, "$", backticks, "|", blanks) is ever interpreted.
class ProcessUtilities {
public:
    // A program and its arguments; a program without "/" is looked up in PATH.
    using Arguments = std::vector<std::string>;
    // Programs joined by pipes: the standard output of each feeds the standard input of the next.
    using Pipeline = std::vector<Arguments>;

    // How long ending a launched pipeline waits for its programs after SIGTERM before SIGKILL.
    static constexpr std::chrono::milliseconds kTerminationGrace{2000};

    // Whether the command names an executable regular file, directly or through PATH.
    static bool CheckIfCommandExist(const std::string& command) { return !FindExecutable(command).empty(); }
    // The path the command runs from: itself when it holds "/", else its first executable in PATH;
    // empty when there is none.
    static std::string FindExecutable(const std::string& command);

    // Starts the pipeline; the first program reads from /dev/null, the last one writes to this
    // process's standard output. Disposing the handle, or letting its last clone go, terminates
    // and reaps every program. Fails with TavrinException when a program cannot be started
    // (those already started are ended first).
    std::unique_ptr<disposable::IDisposable> LaunchProcess(const Pipeline& pipeline) const;

    // Runs the pipeline to its end and returns what its last program wrote to its standard output.
    // Empty when a program cannot be started.
    std::string RunAndReadOutput(const Pipeline& pipeline) const;

    // Splits option text into words the way a POSIX shell does, without any expansion: blanks
    // separate words, single quotes keep everything literally, double quotes keep everything but
    // a backslash before \ " $ ` or a line feed, and a backslash outside quotes takes the next
    // character literally. Fails with TavrinException on an unterminated quote.
    static std::vector<std::string> SplitWords(const std::string& text);

    // The pipeline as one shell text, each word quoted where needed: for logs.
    static std::string Describe(const Pipeline& pipeline);
};

}  // namespace environment
}  // namespace tavrin
