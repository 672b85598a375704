#pragma once

#include <support/SupportDefs.h>

// The C library's random() and srandom() as an object of its own: the same additive generator
// over 31 words, seeded the same way, so that it returns exactly the values libc returns for the
// same seed, without libc's lock and without sharing its state. Each saver owns one and installs
// it for the threads that draw for it, so that two savers in one process never draw from one
// state.
class RandomGenerator {
public:
	// The largest value, 2^31 - 1.
	static constexpr uint32 kMax = 2147483647;

	// As libc starts before any srandom: seeded with 1.
	RandomGenerator() { Seed(1); }

	// As srandom(seed); 0 seeds as 1.
	void Seed(uint32 seed);

	// The next value 0..kMax, as random() would return it.
	uint32 Next()
	{
		const uint32 value = state[front] += state[rear];
		front = front + 1 == kDegree ? 0 : front + 1;
		rear = rear + 1 == kDegree ? 0 : rear + 1;
		return value >> 1;
	}

	// A generator that goes on exactly from where libc's random() stands, however it was seeded
	// (the saver's srand, the host's srandom for a repeatable run). libc's own generator is then
	// moved on, so that the next generator taken over does not repeat this one.
	static RandomGenerator TakeOverLibc();

	// The generator installed for the calling thread, or nullptr.
	static RandomGenerator* Installed() { return installed; }

	// Installs a generator for the calling thread while it lives, then puts back the one before.
	class Use {
	public:
		explicit Use(RandomGenerator* generator) : previous(installed) { installed = generator; }
		~Use() { installed = previous; }
		Use(const Use&) = delete;
		Use& operator=(const Use&) = delete;

	private:
		RandomGenerator* previous;
	};

private:
	static constexpr size_t kDegree = 31;
	static constexpr size_t kSeparation = 3;

	// Initial-exec: read straight off the thread pointer in the module too; the few bytes fit the
	// room the loader keeps for libraries opened later.
	[[gnu::tls_model("initial-exec")]] static inline thread_local RandomGenerator* installed =
		nullptr;

	uint32 state[kDegree] = {};
	// Wider than any member of a particle, so that the compiler knows a particle's stores leave
	// them alone and keeps them in registers between draws.
	size_t front = kSeparation;
	size_t rear = 0;
};
