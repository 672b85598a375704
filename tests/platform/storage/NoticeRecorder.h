#pragma once

#include <string>
#include <vector>

// Collects the storage kit's notices while it exists, instead of printing them.
class NoticeRecorder {
public:
	NoticeRecorder();
	~NoticeRecorder();
	NoticeRecorder(const NoticeRecorder&) = delete;
	NoticeRecorder& operator=(const NoticeRecorder&) = delete;

	const std::vector<std::string>& Notices() const;
};
