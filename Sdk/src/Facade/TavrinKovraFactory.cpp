/*
 * Creates a core Kovra through KovraFactory and returns it in a TavrinKovraWrapper, whose
 * constructor rejects a null result. The overload that takes a URI converts it to UTF-8 first.
 */
#include "Sdk/Facade/TavrinKovraFactory.h"

#include "Sdk/Facade/TavrinKovraWrapper.h"
#include "Sdk/Facade/TavrinStringHelper.h"
#include "Sdk/Kovra/KovraFactory.h"

namespace tavrin {
namespace facade {

std::shared_ptr<TavrinKovraWrapper> TavrinKovraFactory::createKovra() {
    return std::make_shared<TavrinKovraWrapper>(tavrin::kovra::KovraFactory::CreateKovra(""));
}

std::shared_ptr<TavrinKovraWrapper> TavrinKovraFactory::createKovra(const TavrinString& backendUri) {
    return std::make_shared<TavrinKovraWrapper>(
        tavrin::kovra::KovraFactory::CreateKovra(TavrinStringHelper::toUtf8(backendUri)));
}

}  // namespace facade
}  // namespace tavrin
