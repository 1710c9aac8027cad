/*
 * Collects option declarations into sections that serve both parsing and help output. AddSection
 * opens a section and later options go into the newest one, so the order of the chained calls sets
 * the layout. The value a target holds when its option is added becomes the default, and the
 * target must stay alive until the parsed values are written to it.
 */
#include "Common/Environment/CommandLineOptionsDescriptionBuilder.h"

#include <boost/algorithm/string/join.hpp>

#include <sys/ioctl.h>
#include <unistd.h>

namespace tavrin {
namespace environment {

namespace {

constexpr unsigned kWidthWithoutTerminal = 120;
constexpr unsigned kRightMargin = 4;
// Boost refuses a line no longer than the minimum description length plus one.
constexpr unsigned kShortestLine = CommandLineOptionsDescriptionBuilder::kMinimumDescriptionLength + 2;

}  // namespace

CommandLineOptionsDescriptionBuilder::CommandLineOptionsDescriptionBuilder() {
    // This section without a caption takes options added before the first AddSection call, so Add
    // finds a last section from the start.
    sections_.emplace_back(GetLineLength(), kMinimumDescriptionLength);
}

CommandLineOptionsDescriptionBuilder& CommandLineOptionsDescriptionBuilder::AddSection(const std::string& caption) {
    sections_.emplace_back(caption, GetLineLength(), kMinimumDescriptionLength);
    return *this;
}

CommandLineOptionsDescriptionBuilder& CommandLineOptionsDescriptionBuilder::AddOption(
    const OptionInfo<std::vector<std::string>>& info, std::vector<std::string>* target) {
    // With multitoken one occurrence can take several values, as in --name a b.
    auto* semantic = boost::program_options::value<std::vector<std::string>>(target)->multitoken();
    // The implicit value applies when the option is named without a value, unlike the default,
    // which applies when it is absent.
    if (info.implicitValue && !info.implicitValue->empty()) {
        semantic->implicit_value(*info.implicitValue, boost::algorithm::join(*info.implicitValue, ", "));
    }
    // An empty target gets no default, so the option stays out of the variables map unless it is
    // given.
    if (!target->empty()) {
        semantic->default_value(*target, boost::algorithm::join(*target, ", "));
    }
    if (info.notifier) {
        semantic->notifier(*info.notifier);
    }
    Add(info.name, semantic, info.description);
    return *this;
}

CommandLineOptionsDescriptionBuilder& CommandLineOptionsDescriptionBuilder::AddSwitch(const char* name,
                                                                                      const std::string& description,
                                                                                      bool* target) {
    Add(name, boost::program_options::bool_switch(target)->default_value(*target), description);
    return *this;
}

unsigned CommandLineOptionsDescriptionBuilder::GetLineLength() {
    unsigned width = kWidthWithoutTerminal;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col != 0) {
        width = size.ws_col;
    }
    // An 80-column terminal gives 76, and output that is not a terminal gives 116. The comparison
    // keeps the unsigned subtraction from wrapping round on a width below the margin.
    const unsigned length = width > kRightMargin ? width - kRightMargin : width;
    return length < kShortestLine ? kShortestLine : length;
}

// The options description takes ownership of semantic, so callers pass a raw pointer and do not
// delete it.
void CommandLineOptionsDescriptionBuilder::Add(const char* name, const boost::program_options::value_semantic* semantic,
                                               const std::string& description) {
    sections_.back().add_options()(name, semantic, description.c_str());
}

}  // namespace environment
}  // namespace tavrin
