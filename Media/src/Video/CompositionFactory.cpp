#include "Media/Video/CompositionFactory.h"

#include "Common/System/TavrinException.h"

#include <string>

namespace tavrin {
namespace media {
namespace video {

std::shared_ptr<IComposition> CompositionFactory::CreateComposition(const CompositionIdentifier& identifier,
                                                                    const IComposition::Options& /*options*/) const {
    throw system::TavrinException(
        "CompositionFactory cannot build compositions yet: composition [" + std::to_string(identifier.GetValue()) + "]",
        __FILE__, __LINE__);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
