#include "Kinds.h"
#include "TestCanvas.h"

#include <graphics/PngFile.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr rgb_color kRandom = make_color(0, 0, 0, 0);

// Pictures of each kind in mid-life, for looking at: written to the build tree, or to the folder
// that BEVELK_KIND_PICTURES names (the documentation's pictures are made so).
TEST(Pictures, EachKindMidLife)
{
	struct Case {
		const char* name;
		std::function<std::unique_ptr<FireWork>(BRect bounds)> build;
	} cases[] = {
		{"standard",
			[](BRect b) { return Build<StandardFireWork>(1.0, b, 0, kRandom, kRandom, kRandom); }},
		{"swirlie", [](BRect b) { return Build<Swirlie>(1.0, b, 0, kRandom, kRandom, kRandom); }},
		{"multi", [](BRect b) { return Build<Multi>(1.0, b, 0, kRandom, kRandom, kRandom); }},
		{"massive", [](BRect b) { return Build<Massive>(1.0, b, 0, kRandom, kRandom, kRandom); }},
	};
	const char* folder = std::getenv("BEVELK_KIND_PICTURES");
	const std::string directory = folder != nullptr ? folder : PICTURES_DIR;
	constexpr int32 kWidth = 480;
	constexpr int32 kHeight = 360;
	const BRect bounds(0, 0, kWidth - 1, kHeight - 1);
	for (const Case& c : cases) {
		srandom(2024);
		std::vector<std::unique_ptr<FireWork>> fireworks;
		TestCanvas canvas(kWidth, kHeight);
		// As the saver runs with a clear every fourth frame, until one rocket is still rising
		// while three others have burst.
		for (int frame = 0; frame < 400; frame++) {
			if (frame % 12 == 0 && fireworks.size() < 6)
				fireworks.push_back(c.build(bounds));
			for (auto& firework : fireworks) {
				if (firework->alive)
					firework->Update();
				else if (GetRandom(1, 10) == 1)
					firework = c.build(bounds);
			}
			if (frame % 4 == 0)
				canvas.Clear();
			for (auto& firework : fireworks)
				firework->Draw(canvas.View());
			int rising = 0;
			int burst = 0;
			for (auto& firework : fireworks) {
				rising += firework->alive && !firework->exploded && firework->y < kHeight - 40;
				burst += firework->exploded;
			}
			if (frame % 4 == 3 && frame > 60 && rising >= 1 && burst >= 3)
				break;
		}
		const std::string path = directory + "/kind-" + c.name + ".png";
		std::string error;
		EXPECT_EQ(PngFile::Write(canvas.Pixels(), path.c_str(), &error), B_OK) << error;
		EXPECT_GT(canvas.Lit().size(), 100u) << c.name;
	}
}

// The four rocket heads side by side, eight times enlarged: Standard's and Swirlie's dots,
// Massive's circle with its white dot, Multi's star.
TEST(Pictures, HeadsEnlarged)
{
	srandom(3);
	TestCanvas small(64, 16);
	std::vector<std::unique_ptr<FireWork>> heads;
	heads.push_back(Build<StandardFireWork>(1.0, BRect(0, 0, 63, 15)));
	heads.push_back(Build<Swirlie>(1.0, BRect(0, 0, 63, 15)));
	heads.push_back(Build<Massive>(1.0, BRect(0, 0, 63, 15)));
	heads.push_back(Build<Multi>(1.0, BRect(0, 0, 63, 15)));
	for (size_t i = 0; i < heads.size(); i++) {
		heads[i]->x = uint32(8 + 16 * i);
		heads[i]->y = 8;
		heads[i]->SetColor(make_color(255, 160, 40));
		heads[i]->Draw(small.View());
	}
	constexpr int32 kZoom = 8;
	Canvas large(64 * kZoom, 16 * kZoom);
	for (int32 y = 0; y < 16; y++) {
		for (int32 x = 0; x < 64; x++) {
			large.FillRect(BRect(float(x * kZoom), float(y * kZoom), float(x * kZoom + kZoom - 2),
							   float(y * kZoom + kZoom - 2)),
				small.At(x, y));
		}
	}
	const std::string path = std::string(PICTURES_DIR) + "/heads.png";
	EXPECT_EQ(PngFile::Write(large, path.c_str()), B_OK);
	EXPECT_EQ(small.At(8 + 32, 8), make_color(255, 255, 255).Pixel());  // Massive's white dot
}

}  // namespace
