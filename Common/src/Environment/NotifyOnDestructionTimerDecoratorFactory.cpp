#include "Common/Environment/NotifyOnDestructionTimerDecoratorFactory.h"

#include "Environment/NotifyOnDestructionTimerDecorator.h"

namespace tavrin {
namespace environment {

NotifyOnDestructionTimerDecoratorFactory::NotifyOnDestructionTimerDecoratorFactory(
    const std::shared_ptr<const threading::FutureFactory>& futureFactory)
    : futureFactory_(futureFactory) {}

std::shared_ptr<NotifyOnDestructionTimerDecorator>
NotifyOnDestructionTimerDecoratorFactory::CreateNotifyOnDestructionTimerDecorator(
    const std::shared_ptr<ITimer>& timer) const {
    return std::make_shared<NotifyOnDestructionTimerDecorator>(timer, futureFactory_);
}

}  // namespace environment
}  // namespace tavrin
