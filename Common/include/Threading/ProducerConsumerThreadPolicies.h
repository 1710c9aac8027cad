#pragma once

// The container and overflow policies of ProducerConsumerThread.
#include "Common/Threading/ProducerConsumerThreadPolicies/OnOverflowDropEarliest.h"
#include "Common/Threading/ProducerConsumerThreadPolicies/OnOverflowDropLatest.h"
#include "Common/Threading/ProducerConsumerThreadPolicies/OnOverflowFail.h"
#include "Common/Threading/ProducerConsumerThreadPolicies/UseCompositeQueue.h"
#include "Common/Threading/ProducerConsumerThreadPolicies/UseLockfreeBoostContainer.h"
#include "Common/Threading/ProducerConsumerThreadPolicies/UseLockingStdContainer.h"
#include "Common/Threading/ProducerConsumerThreadPolicies/UseSizeManagedLockingStdContainer.h"
