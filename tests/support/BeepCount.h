#pragma once

#include <support/SupportDefs.h>

// How many times this process called beep(), so that tests can hear it. A program that links
// this counts every call on its way to the platform's own beep().
uint32 beep_count();
