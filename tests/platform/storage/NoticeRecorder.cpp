/*
 * Collects notices in a list shared by all recorders: constructing one empties it and installs the
 * handler, destroying one puts back the handler last displaced.
 */
#include "NoticeRecorder.h"

#include <storage/StorageNotice.h>

namespace {

std::vector<std::string> gNotices;
storage_notice_handler gPrevious = nullptr;

void Record(const char* message)
{
	gNotices.push_back(message);
}

}  // namespace

NoticeRecorder::NoticeRecorder()
{
	gNotices.clear();
	gPrevious = set_storage_notice_handler(Record);
}

NoticeRecorder::~NoticeRecorder()
{
	set_storage_notice_handler(gPrevious);
}

const std::vector<std::string>& NoticeRecorder::Notices() const
{
	return gNotices;
}
