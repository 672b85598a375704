/*
 * Runs BLooper through message handling, nested locking and shutdown, and checks what BMessenger
 * reports once its target is gone. A looper subclass notes what its thread handled under a mutex
 * of its own, and the tests wait on that record instead of sleeping. Loopers are created with new
 * and end through Lock followed by Quit, or through a B_QUIT_REQUESTED message; either way the
 * looper deletes itself, so a test must not touch the pointer afterwards. Tests that need to see
 * the deletion pass in a promise, which the destructor fulfils.
 */
#include <app/Looper.h>
#include <app/Message.h>
#include <app/Messenger.h>
#include <kernel/OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Records what it handled and on which thread; tells a waiting test when `expected` arrived.
class RecordingLooper : public BLooper {
public:
	// The promise is borrowed and must outlive the looper; null means nobody waits for the
	// deletion.
	explicit RecordingLooper(std::promise<void>* deleted = nullptr)
		: BLooper("recorder"), deleted(deleted)
	{
	}
	~RecordingLooper() override
	{
		// This body runs before the BLooper destructor, so a ready future means that deletion has
		// begun. A promise takes one value only, so it cannot be fulfilled twice.
		if (deleted != nullptr)
			deleted->set_value();
	}

	void MessageReceived(BMessage* message) override
	{
		// Stays -1 in the record when the message carries no "value".
		int32 value = -1;
		message->FindInt32("value", &value);
		std::lock_guard<std::mutex> lock(mutex);
		values.push_back(value);
		threads.push_back(find_thread(nullptr));
		looperOfThread = BLooper::LooperForThread(find_thread(nullptr));
		lockedWhileHandling = IsLocked();
		changed.notify_all();
	}

	// Returns at once if `count` messages were already recorded, since the predicate looks at the
	// total and not at new arrivals. There is no timeout. Don't call it with the looper locked:
	// handling needs that lock, so the count could not grow.
	void WaitFor(size_t count)
	{
		std::unique_lock<std::mutex> lock(mutex);
		changed.wait(lock, [&] { return values.size() >= count; });
	}

	// Guards the recorded fields below; it is separate from the looper's own lock, so a test can
	// read them without stopping the loop.
	std::mutex mutex;
	std::condition_variable changed;
	std::vector<int32> values;
	std::vector<thread_id> threads;
	BLooper* looperOfThread = nullptr;
	bool lockedWhileHandling = false;
	std::promise<void>* deleted;
};

BMessage Numbered(int32 value)
{
	BMessage message(four_cc("numb"));
	message.AddInt32("value", value);
	return message;
}

TEST(LooperTest, HandlesMessagesInOrderOnItsOwnThreadWithItselfLocked)
{
	auto* looper = new RecordingLooper;
	const thread_id thread = looper->Run();
	for (int32 i = 0; i < 50; i++) {
		BMessage message = Numbered(i);
		ASSERT_EQ(looper->PostMessage(&message), B_OK);
	}
	looper->WaitFor(50);
	{
		std::lock_guard<std::mutex> lock(looper->mutex);
		for (int32 i = 0; i < 50; i++) {
			EXPECT_EQ(looper->values[size_t(i)], i);
			EXPECT_EQ(looper->threads[size_t(i)], thread);
		}
		EXPECT_NE(thread, find_thread(nullptr));
		EXPECT_EQ(looper->looperOfThread, looper);
		EXPECT_TRUE(looper->lockedWhileHandling);
	}
	// Quit is called with the looper locked, and it takes the lock away together with the object,
	// so no Unlock follows.
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}

TEST(LooperTest, PostMessageTakesACopy)
{
	auto* looper = new RecordingLooper;
	looper->Run();
	BMessage message = Numbered(1);
	looper->PostMessage(&message);
	message.ReplaceInt32("value", 2);
	looper->WaitFor(1);
	// Read without the mutex: the only message posted has been handled, so nothing writes to the
	// record any more. The 1 shows that changing the original to 2 after posting did not reach the
	// queue.
	EXPECT_EQ(looper->values[0], 1);
	looper->Lock();
	looper->Quit();
}

TEST(LooperTest, LocksNestAndBlockOtherThreadsUntilFullyReleased)
{
	auto* looper = new RecordingLooper;
	looper->Run();
	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(looper->CountLocks(), 2);
	EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));

	// The timeout is in microseconds, so the attempt gives up after 1 ms. Joining before the check
	// makes the plain variable readable here.
	status_t timedOut = B_OK;
	std::thread([&] { timedOut = looper->LockWithTimeout(1000); }).join();
	EXPECT_EQ(timedOut, B_TIMED_OUT);

	std::atomic<bool> otherHasIt{false};
	std::thread other([&] {
		looper->Lock();
		otherHasIt = true;
		looper->Unlock();
	});
	// The other thread cannot get in while one of our two locks is held.
	looper->Unlock();
	// Two locks less one Unlock leave a count of 1, so this thread is still the owner.
	EXPECT_TRUE(looper->IsLocked());
	EXPECT_FALSE(otherHasIt);
	looper->Unlock();
	other.join();
	EXPECT_TRUE(otherHasIt);
	EXPECT_FALSE(looper->IsLocked());
	looper->Lock();
	looper->Quit();
}

TEST(LooperTest, QuitFromAnotherThreadEndsTheThreadAndDeletesTheLooper)
{
	std::promise<void> deleted;
	auto* looper = new RecordingLooper(&deleted);
	looper->Run();
	BMessage message = Numbered(1);
	looper->PostMessage(&message);
	// Makes sure that the loop is running and has handled something before the other thread quits
	// it.
	looper->WaitFor(1);
	std::thread other([looper] {
		looper->Lock();
		looper->Quit();
	});
	other.join();
	// Quit from another thread returns only once the looper is gone.
	EXPECT_EQ(deleted.get_future().wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

TEST(LooperTest, QuitRequestedMessageEndsTheLooperFromItsOwnThread)
{
	std::promise<void> deleted;
	auto* looper = new RecordingLooper(&deleted);
	looper->Run();
	BMessenger messenger(looper);
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
	deleted.get_future().wait();
	// The messenger outlives its target and has to notice the loss itself; the looper pointer is
	// dangling by now.
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_FALSE(messenger.LockTarget());
}

// An application quitting its windows at exit meets windows that are quitting themselves: each
// looper must be deleted exactly once, by whichever side comes last, whatever the interleaving.
TEST(LooperTest, QuitFromAnotherThreadWhileTheLooperQuitsItselfDeletesItOnce)
{
	for (int round = 0; round < 500; round++) {
		std::promise<void> deleted;
		auto* looper = new RecordingLooper(&deleted);
		looper->Run();
		BMessenger messenger(looper);
		ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
		// Odd rounds give the looper's thread a chance to run first, which varies who wins the
		// race.
		if (round % 2 == 1)
			std::this_thread::yield();
		BLooper* target = nullptr;
		// LockTarget fails if the looper is already gone. If it succeeds, the held lock keeps the
		// target alive until Quit, so the pointer from Target can be used.
		if (messenger.LockTarget() && messenger.Target(&target) != nullptr)
			target->Quit();
		ASSERT_EQ(deleted.get_future().wait_for(std::chrono::seconds(30)),
			std::future_status::ready);
		EXPECT_FALSE(messenger.IsValid());
	}
}

TEST(LooperTest, MessengerToADeadLooperFailsCleanly)
{
	auto* looper = new RecordingLooper;
	looper->Run();
	BMessenger messenger(looper);
	EXPECT_TRUE(messenger.IsValid());
	looper->Lock();
	looper->Quit();
	EXPECT_FALSE(messenger.IsValid());
	BMessage message = Numbered(1);
	EXPECT_NE(messenger.SendMessage(&message), B_OK);
	EXPECT_FALSE(messenger.LockTarget());
	// Starts as a non-null dummy so that the check below proves Target cleared it.
	BLooper* target = reinterpret_cast<BLooper*>(1);
	EXPECT_EQ(messenger.Target(&target), nullptr);
	EXPECT_EQ(target, nullptr);
	EXPECT_FALSE(BMessenger().IsValid());
	EXPECT_NE(BMessenger().SendMessage(B_QUIT_REQUESTED), B_OK);
}

TEST(LooperTest, MessagesForAHandlerThatLeftAreDropped)
{
	class Counting : public BHandler {
	public:
		void MessageReceived(BMessage*) override { count++; }
		std::atomic<int> count{0};
	};
	auto* looper = new RecordingLooper;
	auto* handler = new Counting;
	looper->AddHandler(handler);
	BMessenger toHandler(handler);
	BMessage message = Numbered(1);
	toHandler.SendMessage(&message);
	// Queued before Run; removed and deleted before it is handled.
	looper->RemoveHandler(handler);
	delete handler;
	// Goes to the looper itself, behind the message for the deleted handler. Once this one is
	// recorded the earlier one has been passed over, and a size of 1 shows it was not redirected
	// to the looper.
	looper->PostMessage(&message);
	looper->Run();
	looper->WaitFor(1);
	EXPECT_EQ(looper->values.size(), 1u);

	// Never added to this looper, so posting to it is refused at once instead of being queued and
	// dropped.
	BHandler stranger;
	EXPECT_EQ(looper->PostMessage(&message, &stranger), B_MISMATCHED_VALUES);
	looper->Lock();
	looper->Quit();
}

}  // namespace
