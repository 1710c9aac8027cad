#pragma once

// Native frames live with the media pipelines that hand them out.
#include "Media/NativeFrame.h"
