#pragma once

// Moved to the media layer, where the publisher reads it.
#include "Media/SourceDeviceConstraintSet.h"
