#pragma once

#include "Api/Kovra/PayloadPipelineObserverManagerBuilder.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Hands out empty observer-manager builders.
class PayloadPipelineObserverManagerBuilderFactory {
public:
    PayloadPipelineObserverManagerBuilder CreateBuilder() const { return PayloadPipelineObserverManagerBuilder(); }
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
