#include "Media/DeckLinkMediaSourceCommandLineOptions.h"

#include "Common/Environment/CommandLineOptionsDescriptionBuilder.h"
#include "Common/System/Checks.h"

#include <sstream>

namespace tavrin {
namespace media {
namespace {

using Builder = environment::CommandLineOptionsDescriptionBuilder;

template <typename T>
Builder::OptionInfo<T> Row(const char* name, const std::string& help) {
    return Builder::OptionInfo<T>{name, help, {}, {}};
}

// "Valid values are: terminate, repeat-last, ignore, and use-image." and what "use-image" needs.
std::string NoSignalBehaviorHelp() {
    const NoSignalBehavior values[] = {NoSignalBehavior::Terminate, NoSignalBehavior::RepeatLast,
                                       NoSignalBehavior::Ignore, NoSignalBehavior::UseImage};
    std::ostringstream text;
    text << "Behavior when SDI signal is lost. Valid values are: ";
    const size_t count = sizeof(values) / sizeof(values[0]);
    for (size_t index = 0; index < count; ++index) {
        text << (index == 0 ? "" : ", ") << (index + 1 == count ? "and " : "") << values[index];
    }
    text << "."
         << " When using " << NoSignalBehavior::UseImage << ", the --"
         << DeckLinkMediaSourceCommandLineOptions::kNoSignalImageFileName << " option must be specified.";
    return text.str();
}

std::string NoSignalImageFileNameHelp() {
    std::ostringstream text;
    text << "The image to use in replacement of a lost SDI signal. The file format must be BMP uncompressed RGB 24 "
            "bits per pixel. This option is used when --"
         << DeckLinkMediaSourceCommandLineOptions::kNoSignalBehavior << "=" << NoSignalBehavior::UseImage
         << " is specified.";
    return text.str();
}

}  // namespace

std::shared_ptr<DeckLinkMediaSourceCommandLineOptions::Options> DeckLinkMediaSourceCommandLineOptions::options_ =
    std::make_shared<DeckLinkMediaSourceCommandLineOptions::Options>();

DeckLinkMediaSourceCommandLineOptions::DeckLinkMediaSourceCommandLineOptions(
    const std::function<void(Options*)>& initializer) {
    ProtectedInitialize(initializer, &options_);
}

void DeckLinkMediaSourceCommandLineOptions::CreateOptions(const std::shared_ptr<Builder>& builder) const {
    Options& o = *options_;
    builder->AddSection("DeckLink Source Options")
        .AddOption(Row<boost::optional<std::string>>(kDevice, "DeckLink device to use"), &o.device)
        .AddOption(
            Row<boost::optional<bool>>(kDoubleDeinterlaceRate, "Produce one frame per field when input is interlaced."),
            &o.doubleDeinterlaceRate)
        .AddOption(Row<boost::optional<NoSignalBehavior>>(kNoSignalBehavior, NoSignalBehaviorHelp()),
                   TryReadNoSignalBehavior, TryWriteNoSignalBehavior, &o.noSignalBehavior)
        .AddOption(Row<boost::optional<std::string>>(kNoSignalImageFileName, NoSignalImageFileNameHelp()),
                   &o.noSignalImageFileName)
        .AddOption(Row<boost::optional<uint64_t>>(
                       kFrameSkipRatio, "Must be an integer. For example, to drop every other frame, specify 2."),
                   &o.frameSkipRatio);
}

bool DeckLinkMediaSourceCommandLineOptions::ValidateOptions(const boost::program_options::variables_map&,
                                                            std::string*) const {
    return true;
}

std::shared_ptr<const DeckLinkMediaSourceCommandLineOptions::Options>
DeckLinkMediaSourceCommandLineOptions::GetOptions() const {
    TAVRIN_CHECK(options_ != nullptr, "Options requested prior to being initialized");
    return options_;
}

bool DeckLinkMediaSourceCommandLineOptions::TryReadNoSignalBehavior(const std::string& text, NoSignalBehavior* behavior,
                                                                    std::string* error) {
    if (media::TryReadNoSignalBehavior(text, behavior)) {
        return true;
    }
    *error = "Unknown no-signal behavior [" + text + "].";
    return false;
}

bool DeckLinkMediaSourceCommandLineOptions::TryWriteNoSignalBehavior(const NoSignalBehavior& behavior,
                                                                     std::string* text, std::string*) {
    *text = ToStdString(behavior);
    return true;
}

}  // namespace media
}  // namespace tavrin
