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
	// The most words that one take hands out at once.
	static constexpr size_t kMostTaken = 8;

	// As libc starts before any srandom: seeded with 1.
	RandomGenerator() { Seed(1); }

	// As srandom(seed); 0 seeds as 1.
	void Seed(uint32 seed);

	// The next value 0..kMax, as random() would return it.
	uint32 Next() { return uint32(*Take(next, 1)) >> 1; }

	// Draws for a loop: the place in the words is kept in the cursor, a local the compiler holds
	// in a register, and goes back to the generator when the cursor ends.
	class Cursor {
	public:
		explicit Cursor(RandomGenerator& generator) : generator(generator), place(generator.next) {}
		~Cursor() { generator.next = place; }
		Cursor(const Cursor&) = delete;
		Cursor& operator=(const Cursor&) = delete;

		// The next `count` words of the sequence (at most kMostTaken), in order, each the next
		// value in its top 31 bits: a draw that only compares its value can compare the word.
		// Valid until the next take.
		const uint64* Take(size_t count) { return generator.Take(place, count); }
		// Runs f, which may draw through the generator itself, in its turn among the takes.
		template <class F> void Aside(F f)
		{
			generator.next = place;
			f();
			place = generator.next;
		}

	private:
		RandomGenerator& generator;
		size_t place;
	};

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
	// The 31 words made from and 480 made ahead of the draws: a multiple of 3, which MakeMore
	// makes three at a time. Many ahead, so that the 31 words it moves cost little per word.
	static constexpr size_t kWords = kDegree + 480;
	static_assert(kMostTaken <= kDegree);

	// Each word is the sum of the words 31 and 3 places before it. libc keeps the last 31 in a
	// ring with two moving places; here they lie in order, followed by words made ahead, which
	// the draws take one after the other, so that a group of draws needs one test of the place.
	const uint64* Take(size_t& place, size_t count)
	{
		// No take exceeds the words, so the bound does not wrap, and with a fixed count it is one
		// constant.
		if (place > kWords - count) [[unlikely]]
			place = MakeMore(place);
		const uint64* taken = words + place;
		place += count;
		return taken;
	}
	// The last 31 words, which the next ones are made of and the few not yet taken are among,
	// move to the front, and the rest are made anew; returns where `place` has moved to. The
	// place is passed by value, so that the loops keep it in a register.
	size_t MakeMore(size_t place);
	// Puts the 31 words of libc's ring, `front` being the place of the oldest, last, and all as
	// taken.
	void TakeRing(const uint32* ring, size_t front);

	// Initial-exec: read straight off the thread pointer in the module too; the few bytes fit the
	// room the loader keeps for libraries opened later.
	[[gnu::tls_model("initial-exec")]] static inline thread_local RandomGenerator* installed =
		nullptr;

	// The words are the low 32 bits of these, which are summed in 64 bits: wider than any member
	// of a particle, so that the compiler knows that a particle's stores leave them alone and
	// keeps the particle's members in registers between draws. The last 31 are the latest made.
	uint64 words[kWords] = {};
	// The place of the next word to hand out; kWords when all are taken.
	size_t next = kWords;
};
