#pragma once

// Moved to the media layer, where the camera sources implement it.
#include "Media/Video/IVideoSourceControl.h"
