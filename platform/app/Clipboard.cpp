/*
 * One mutex guards one process-wide string; Text copies it out before the lock ends.
 */
#include <app/Clipboard.h>

#include <mutex>

namespace {

std::mutex mutex;
std::string text;

}  // namespace

void BClipboard::SetText(const std::string& newText)
{
	std::lock_guard<std::mutex> lock(mutex);
	text = newText;
}

std::string BClipboard::Text()
{
	std::lock_guard<std::mutex> lock(mutex);
	return text;
}
