/*
 * Holds one unowned source pointer shared by all threads, null until Install.
 */
#include "fireworks/RandomSource.h"

namespace {
RandomSource* installed = nullptr;
}

void RandomSource::Install(RandomSource* source)
{
	installed = source;
}

RandomSource* RandomSource::Installed()
{
	return installed;
}
