#pragma once

#include <support/SupportDefs.h>

// How many times beep() was called in this process, so that tests can hear it.
uint32 beep_count();
