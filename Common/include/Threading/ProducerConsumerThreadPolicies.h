#pragma once

// The container and overflow policies of ProducerConsumerThread.
#include "Threading/ProducerConsumerThreadPolicies/OnOverflowDropEarliest.h"
#include "Threading/ProducerConsumerThreadPolicies/OnOverflowDropLatest.h"
#include "Threading/ProducerConsumerThreadPolicies/OnOverflowFail.h"
#include "Threading/ProducerConsumerThreadPolicies/UseCompositeQueue.h"
#include "Threading/ProducerConsumerThreadPolicies/UseLockfreeBoostContainer.h"
#include "Threading/ProducerConsumerThreadPolicies/UseLockingStdContainer.h"
#include "Threading/ProducerConsumerThreadPolicies/UseSizeManagedLockingStdContainer.h"
