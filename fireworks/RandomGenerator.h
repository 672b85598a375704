#pragma once

#include <support/SupportDefs.h>

#include <cstdlib>

// The C library's random() and srandom() on a state of its own: libc's reentrant generator, so
// that it returns exactly the values libc returns for the same seed, without libc's lock and
// without sharing its state. Each saver owns one and installs it for the threads that draw for
// it, so that two savers in one process never draw from one state.
class RandomGenerator {
public:
	// The largest value, 2^31 - 1.
	static constexpr uint32 kMax = 2147483647;

	// As libc starts before any srandom: seeded with 1.
	RandomGenerator();
	// The reentrant calls keep pointers into the state.
	RandomGenerator(const RandomGenerator&) = delete;
	RandomGenerator& operator=(const RandomGenerator&) = delete;

	// As srandom(seed); 0 seeds as 1.
	void Seed(uint32 seed) { srandom_r(seed, &data); }

	// The next value 0..kMax, as random() would return it.
	uint32 Next()
	{
		int32_t value;
		random_r(&data, &value);
		return uint32(value);
	}

	// Goes on exactly from where libc's random() stands, however it was seeded (the saver's
	// srand, the host's srandom for a repeatable run). libc's own generator is then moved on, so
	// that the next generator that takes over does not repeat this one.
	void TakeOverLibc();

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
	// Initial-exec: read straight off the thread pointer in the module too; the few bytes fit the
	// room the loader keeps for libraries opened later.
	[[gnu::tls_model("initial-exec")]] static inline thread_local RandomGenerator* installed =
		nullptr;

	// The size of libc's own state, as srandom keeps it: 31 words and the word that records the
	// kind and the place.
	int32_t state[32] = {};
	random_data data = {};
};
