#pragma once

// The status lives with the media sources that report it.
#include "Media/MediaStatus.h"
