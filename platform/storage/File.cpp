/*
 * Both ways of opening a file end in the inherited Open.
 */
#include <storage/File.h>

BFile::BFile(const char* path, uint32 openMode)
{
	SetTo(path, openMode);
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
	return Open(path, openMode);
}
