// A frame's damage as the requests of one commit: few, inside the surface, and covering every
// changed pixel however scattered the damage is.
#include <display/wayland/DamageRequests.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// A surface, the damage to it and a limit on what the requests may cover; both edges of an IntRect
// belong to it, so {0, 0, 99, 49} is 100 by 50 pixels.
struct Case {
	const char* name;
	IntRect whole;
	std::function<std::vector<IntRect>(std::mt19937&)> damage;
	double mostCovered;  // of the surface's pixels
};

// Squares of size + 1 pixels a side. The ranges start size before the area and end on its last
// pixel, so a square may hang over an edge but always touches the area: with size 3 and an area
// from 0, the leftmost one spans -3 to 0.
std::vector<IntRect> Dots(std::mt19937& random, int count, const IntRect& area, int size)
{
	std::uniform_int_distribution<int32> x(area.left - size, area.right);
	std::uniform_int_distribution<int32> y(area.top - size, area.bottom);
	std::vector<IntRect> dots;
	for (int i = 0; i < count; i++) {
		const int32 left = x(random), top = y(random);
		dots.push_back(IntRect{left, top, left + size, top + size});
	}
	return dots;
}

const IntRect kScreen{0, 0, 1919, 1079};

const Case kCases[] = {
	{"nothing", kScreen, [](std::mt19937&) { return std::vector<IntRect>(); }, 0},
	{"a few rectangles", kScreen,
		[](std::mt19937&) {
			return std::vector<IntRect>{{10, 10, 20, 20}, {100, 5, 400, 6},
				{1900, 1000, 1919, 1079}};
		},
		0.01},
	{"rectangles past the edges", {0, 0, 99, 49},
		[](std::mt19937&) {
			// The first two are clipped to 36 and 100 pixels, under 3% of the 5000, and the third
			// lies wholly outside.
			return std::vector<IntRect>{{-10, -10, 5, 5}, {90, 40, 200, 300}, {200, 0, 300, 10}};
		},
		0.1},
	{"as many rectangles as allowed", kScreen,
		[](std::mt19937& random) { return Dots(random, kMostDamageRequests, kScreen, 3); }, 0.01},
	{"one more than allowed", kScreen,
		[](std::mt19937& random) { return Dots(random, kMostDamageRequests + 1, kScreen, 3); }, 1},
	{"100 fireworks of sparks", kScreen,
		[](std::mt19937& random) { return Dots(random, 20000, kScreen, 2); }, 1},
	{"sparks in one corner", kScreen,
		[](std::mt19937& random) {
			// The sparks reach at most column and row 100, about 0.5% of the screen, so the limit
			// of 1% fails an answer that simply asks for the whole surface.
			return Dots(random, 5000, {0, 0, 99, 99}, 1);
		},
		0.01},
	{"frames gathered while locked", kScreen,
		[](std::mt19937& random) {
			std::vector<IntRect> damage = Dots(random, 30000, kScreen, 4);
			damage.push_back(kScreen);
			return damage;
		},
		1},
	{"rows across the surface", {0, 0, 639, 479},
		[](std::mt19937&) {
			std::vector<IntRect> rows;
			// Two unchanged rows lie between changed ones, and 160 separate rows may be joined
			// into requests that cover everything.
			for (int32 y = 0; y < 480; y += 3)
				rows.push_back(IntRect{0, y, 639, y});
			return rows;
		},
		1},
	{"a surface smaller than the grid", {0, 0, 2, 1},
		[](std::mt19937& random) {
			return Dots(random, 500, {0, 0, 2, 1}, 0);
		},
		1},
	{"a surface away from the origin", {50, 70, 849, 669},
		[](std::mt19937& random) {
			return Dots(random, 4000, {50, 70, 849, 669}, 2);
		},
		1},
};

TEST(DamageRequests, AreFewAndCoverEveryChangedPixel)
{
	// The fixed seed makes runs repeatable. All cases draw from this one generator, so adding or
	// moving a case changes the random damage of those after it.
	std::mt19937 random(7);
	// Shared by the cases, so requests left over from the case before would count against the next
	// one's limits.
	std::vector<IntRect> requests;
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.name);
		const std::vector<IntRect> damage = c.damage(random);
		DamageRequests(damage.data(), damage.data() + damage.size(), c.whole, kMostDamageRequests,
			&requests);
		EXPECT_LE(requests.size(), kMostDamageRequests);

		const int32 width = c.whole.Width();
		std::vector<char> covered(size_t(width) * size_t(c.whole.Height()), 0);
		int64 coveredPixels = 0;
		for (const IntRect& rect : requests) {
			// These two checks stop the test before the loops below use the rectangle to index the
			// covered pixels.
			ASSERT_FALSE(rect.IsEmpty());
			ASSERT_EQ(rect.Intersect(c.whole), rect) << "inside the surface";
			for (int32 y = rect.top; y <= rect.bottom; y++)
				for (int32 x = rect.left; x <= rect.right; x++) {
					char& pixel =
						covered[size_t(y - c.whole.top) * size_t(width) + size_t(x - c.whole.left)];
					// Counts a pixel the first time only, so overlapping requests do not raise the
					// covered share.
					coveredPixels += pixel == 0;
					pixel = 1;
				}
		}
		int64 missed = 0;
		for (const IntRect& rect : damage) {
			// Damage outside the surface needs no request.
			const IntRect inside = rect.Intersect(c.whole);
			for (int32 y = inside.top; y <= inside.bottom; y++)
				for (int32 x = inside.left; x <= inside.right; x++)
					missed +=
						covered[size_t(y - c.whole.top) * size_t(width) + size_t(x - c.whole.left)]
						== 0;
		}
		EXPECT_EQ(missed, 0) << "changed pixels the compositor is not told of";
		EXPECT_LE(double(coveredPixels), c.mostCovered * double(covered.size()));
	}
}

TEST(DamageRequests, FewRectanglesGoAsTheyAre)
{
	// The first two overlap and are still expected unmerged and in order; the last is a single
	// pixel, not an empty rectangle.
	const std::vector<IntRect> damage{{10, 10, 20, 20}, {15, 15, 30, 30}, {0, 0, 0, 0}};
	std::vector<IntRect> requests;
	DamageRequests(damage.data(), damage.data() + damage.size(), kScreen, kMostDamageRequests,
		&requests);
	EXPECT_EQ(requests, damage);
}

}  // namespace
