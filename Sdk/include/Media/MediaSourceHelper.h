#pragma once

#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"

#include <memory>

namespace tavrin {
namespace media {

class MediaSourceHelper {
public:
    // Walks the source's chain of controls for one of kind TControl; false for an empty source, an
    // empty control, or a control that unwraps to itself without being one.
    template <typename TControl>
    static bool TryGetControlInterface(const std::shared_ptr<IMediaSource>& source,
                                       std::shared_ptr<TControl>* control) {
        if (!source) {
            return false;
        }
        std::shared_ptr<IMediaSourceControl> current = source->GetControls();
        while (current) {
            if (auto found = std::dynamic_pointer_cast<TControl>(current)) {
                *control = std::move(found);
                return true;
            }
            auto inner = current->Unwrap();
            if (inner == current) {
                return false;
            }
            current = std::move(inner);
        }
        return false;
    }
};

}  // namespace media
}  // namespace tavrin
