#include "Common/Environment/ProcessUtilities.h"

#include "LaunchedPipeline.h"

#include "Common/System/Checks.h"
#include "Common/System/TavrinException.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace tavrin {
namespace environment {

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool NeedsQuotes(const std::string& word) {
    if (word.empty()) {
        return true;
    }
    for (char c : word) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '/' || c == ':' || c == '=' || c == ',' || c == '+' ||
                           c == '@' || c == '%';
        if (!plain) {
            return true;
        }
    }
    return false;
}

}  // namespace

constexpr std::chrono::milliseconds ProcessUtilities::kTerminationGrace;

std::string ProcessUtilities::FindExecutable(const std::string& command) {
    if (command.empty()) {
        return std::string();
    }
    if (command.find('/') != std::string::npos) {
        return IsExecutableFile(command) ? command : std::string();
    }
    const char* path = std::getenv("PATH");
    const std::string directories = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= directories.size()) {
        const size_t end = std::min(directories.find(':', start), directories.size());
        // An empty entry stands for the working directory.
        const std::string candidate = (end > start ? directories.substr(start, end - start) : ".") + "/" + command;
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

std::unique_ptr<disposable::IDisposable> ProcessUtilities::LaunchProcess(const Pipeline& pipeline) const {
    return std::make_unique<LaunchedPipeline::Handle>(LaunchedPipeline::Start(pipeline, -1));
}

std::string ProcessUtilities::RunAndReadOutput(const Pipeline& pipeline) const {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return std::string();
    }
    std::shared_ptr<LaunchedPipeline> launched;
    try {
        launched = LaunchedPipeline::Start(pipeline, ends[1]);
    } catch (const tavrin::system::TavrinException&) {
        ::close(ends[0]);
        ::close(ends[1]);
        return std::string();
    }
    ::close(ends[1]);
    std::string output;
    char chunk[4096];
    for (;;) {
        const ssize_t count = ::read(ends[0], chunk, sizeof(chunk));
        if (count > 0) {
            output.append(chunk, static_cast<size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(ends[0]);
    launched->Wait();
    return output;
}

std::vector<std::string> ProcessUtilities::SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
            continue;
        }
        inWord = true;
        if (c == '\'') {
            const size_t close = text.find('\'', i + 1);
            TAVRIN_CHECK(close != std::string::npos, "Unterminated single quote in [" << text << "]");
            word.append(text, i + 1, close - i - 1);
            i = close;
        } else if (c == '"') {
            size_t j = i + 1;
            for (; j < text.size() && text[j] != '"'; ++j) {
                if (text[j] == '\\' && j + 1 < text.size()) {
                    const char next = text[j + 1];
                    if (next == '\\' || next == '"' || next == '$' || next == '`' || next == '\n') {
                        if (next != '\n') {
                            word.push_back(next);
                        }
                        ++j;
                        continue;
                    }
                }
                word.push_back(text[j]);
            }
            TAVRIN_CHECK(j < text.size(), "Unterminated double quote in [" << text << "]");
            i = j;
        } else if (c == '\\') {
            if (i + 1 < text.size()) {
                if (text[i + 1] != '\n') {
                    word.push_back(text[i + 1]);
                }
                ++i;
            }
        } else {
            word.push_back(c);
        }
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

std::string ProcessUtilities::Describe(const Pipeline& pipeline) {
    std::string text;
    for (size_t i = 0; i < pipeline.size(); ++i) {
        if (i != 0) {
            text += " | ";
        }
        for (size_t j = 0; j < pipeline[i].size(); ++j) {
            const std::string& word = pipeline[i][j];
            if (j != 0) {
                text += ' ';
            }
            if (!NeedsQuotes(word)) {
                text += word;
                continue;
            }
            text += '\'';
            for (char c : word) {
                if (c == '\'') {
                    text += "'\\''";
                } else {
                    text += c;
                }
            }
            text += '\'';
        }
    }
    return text;
}

}  // namespace environment
}  // namespace tavrin
