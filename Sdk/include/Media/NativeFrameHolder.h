#pragma once

// Native frames live with the media pipelines that make and read them.
#include "Media/NativeFrameHolder.h"
