#pragma once

#include <kernel/OS.h>

#include <gtest/gtest.h>

// Spawns and resumes a thread; the test fails at once if either step does.
inline thread_id Start(thread_func function, void* data, const char* name = "test thread")
{
	thread_id thread = spawn_thread(function, name, B_NORMAL_PRIORITY, data);
	EXPECT_GT(thread, 0);
	EXPECT_EQ(resume_thread(thread), B_OK);
	return thread;
}

inline status_t Result(thread_id thread)
{
	status_t result = B_ERROR;
	EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
	return result;
}

inline thread_state State(thread_id thread)
{
	thread_info info;
	EXPECT_EQ(get_thread_info(thread, &info), B_OK);
	return info.state;
}
