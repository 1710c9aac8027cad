#include "Api/Kovra/ISdkContext.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

const ISdkContext::Options ISdkContext::Options::kDefault{nullptr, false, true};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
