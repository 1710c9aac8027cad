#include "OS/Linux/AppPermissions.h"

#include "OS/Event/Linux/ApplicationEventSource.h"

#include <algorithm>

namespace tavrin {
namespace os {
namespace linux {

namespace {

bool DeclaresAudio(const os::event::linux::ApplicationEventSource& source) {
    const auto modes = source.GetBackgroundModes();
    return std::find(modes.begin(), modes.end(), os::event::linux::ApplicationEventSource::kAudioBackgroundMode) !=
           modes.end();
}

}  // namespace

AppPermissions::AppPermissions(const std::shared_ptr<os::event::linux::ApplicationEventSource>& source)
    : canPlayAudioInBackground_(DeclaresAudio(*source)), canRecordAudioInBackground_(canPlayAudioInBackground_) {}

std::shared_ptr<os::event::linux::ApplicationEventSource> AppPermissions::DefaultSource() {
    return os::event::linux::ApplicationEventSource::GetDefault();
}

}  // namespace linux
}  // namespace os
}  // namespace tavrin
