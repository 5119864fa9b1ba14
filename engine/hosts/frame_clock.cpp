#include "engine/hosts/frame_clock.h"
