#include "Common/Random/RandomNumberGeneratorFactory.h"

#include "Common/Random/RandomFloatGenerator.h"

namespace tavrin {
namespace random {

std::shared_ptr<RandomFloatGenerator> RandomNumberGeneratorFactory::CreateRandomFloatGenerator(float minimum,
                                                                                               float maximum) const {
    return std::make_shared<RandomFloatGenerator>(minimum, maximum);
}

}  // namespace random
}  // namespace tavrin
