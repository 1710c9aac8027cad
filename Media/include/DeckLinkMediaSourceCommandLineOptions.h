#pragma once

#include "Common/Environment/ICommandLineOptions.h"
#include "Media/NoSignalBehavior.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace media {

// The "DeckLink Source Options" group: the capture card to read and what to do without a signal.
class DeckLinkMediaSourceCommandLineOptions : public environment::ICommandLineOptions {
public:
    // Each field stays empty until its option is given.
    struct Options {
        boost::optional<std::string> device;
        boost::optional<bool> doubleDeinterlaceRate;
        boost::optional<uint64_t> frameSkipRatio;
        boost::optional<NoSignalBehavior> noSignalBehavior;
        boost::optional<std::string> noSignalImageFileName;
    };

    static constexpr const char* kDevice = "capture-card-device";
    static constexpr const char* kDoubleDeinterlaceRate = "capture-card-double-deinterlace-rate";
    static constexpr const char* kNoSignalBehavior = "capture-card-no-signal-behavior";
    static constexpr const char* kNoSignalImageFileName = "capture-card-no-signal-image-filename";
    static constexpr const char* kFrameSkipRatio = "capture-card-frame-skip-ratio";

    explicit DeckLinkMediaSourceCommandLineOptions(const std::function<void(Options*)>& initializer = {});

    void CreateOptions(
        const std::shared_ptr<environment::CommandLineOptionsDescriptionBuilder>& builder) const override;
    // Every combination is accepted: "use-image" without an image file name too.
    bool ValidateOptions(const boost::program_options::variables_map& variables, std::string* error) const override;

    std::shared_ptr<const Options> GetOptions() const;

    // The reason "Unknown no-signal behavior [<text>]." for any text but the four names.
    static bool TryReadNoSignalBehavior(const std::string& text, NoSignalBehavior* behavior, std::string* error);
    static bool TryWriteNoSignalBehavior(const NoSignalBehavior& behavior, std::string* text, std::string* error);

private:
    static std::shared_ptr<Options> options_;
};

}  // namespace media
}  // namespace tavrin
