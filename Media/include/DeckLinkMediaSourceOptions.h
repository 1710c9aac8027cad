#pragma once

namespace tavrin {
namespace media {

// The settings of capture-card sources. The media object factory only keeps them and hands them on.
class DeckLinkMediaSourceOptions final {};

}  // namespace media
}  // namespace tavrin
