#include "Sdk/Facade/TavrinNsException.h"

#include <utility>

namespace tavrin {
namespace facade {

TavrinNsException::TavrinNsException(std::string name, std::string reason)
    : name_(std::move(name)), reason_(std::move(reason)) {}

}  // namespace facade
}  // namespace tavrin
