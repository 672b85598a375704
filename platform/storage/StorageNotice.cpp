/*
 * Passes messages for the user to one replaceable handler, which is swapped and read atomically,
 * and can limit them to one per path.
 */
#include <storage/StorageNotice.h>

#include <storage/StorageNoticeInternal.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace {

void PrintNotice(const char* message)
{
	fprintf(stderr, "%s\n", message);
}

std::atomic<storage_notice_handler> gHandler = PrintNotice;

}  // namespace

storage_notice_handler set_storage_notice_handler(storage_notice_handler handler)
{
	return gHandler.exchange(handler != nullptr ? handler : PrintNotice);
}

void give_storage_notice(const std::string& path, const std::string& message)
{
	static std::mutex lock;
	static std::set<std::string> told;
	{
		// The guard ends before the handler runs, so a handler may itself give a notice without
		// deadlocking.
		std::lock_guard guard(lock);
		if (!told.insert(path).second)
			return;
	}
	give_storage_notice(message);
}

void give_storage_notice(const std::string& message)
{
	gHandler.load()(message.c_str());
}
