#pragma once

#include "Sdk/Kovra/Kovra.h"

#include <memory>
#include <string>

namespace tavrin {
namespace kovra {

// Creates streaming sessions. Nothing runs until the session is initialised.
class KovraFactory {
public:
    // The backend a session is created for when no URI is given.
    static constexpr const char* kDefaultKovraUri = "https://kovra.example.com";

    // A session for the backend URI (empty: the default one), behind a decorator that logs every call on the
    // "KovraApi" channel. Throws TavrinException when the text is not a URI. The administrative operations
    // are reached through the innermost session (TransparentDecoratorHelper::Unwrap).
    static std::shared_ptr<Kovra> CreateKovra(const std::string& kovraUri);
};

}  // namespace kovra
}  // namespace tavrin
