#pragma once

// ISubject is declared in IObservable.h (see there why).
#include "Common/Observable/IObservable.h"
