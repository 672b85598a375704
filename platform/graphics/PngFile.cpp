/*
 * Converts between a canvas's 0x00RRGGBB pixels and PNG files through libpng's simplified API.
 * Writing clips the area to the canvas, packs it into a tight RGB buffer and hands that over in
 * one call. Reading takes the header first, checks the size, then decodes into a temporary canvas
 * that replaces the caller's only on success, so a damaged file leaves the caller's picture as it
 * was.
 */
#include <graphics/PngFile.h>

#include <png.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Bigger pictures than this are refused rather than allocated (1 GiB of pixels).
constexpr uint64 kLargestPicture = uint64(1) << 28;

status_t Fail(status_t status, const std::string& message, std::string* error)
{
	if (error != nullptr)
		*error = message;
	return status;
}

}  // namespace

status_t PngFile::Write(const Canvas& canvas, const char* path, std::string* error)
{
	return Write(canvas, IntRect{0, 0, canvas.Width() - 1, canvas.Height() - 1}, path, error);
}

status_t PngFile::Write(const Canvas& canvas, IntRect area, const char* path, std::string* error)
{
	if (path == nullptr || *path == '\0')
		return Fail(B_BAD_VALUE, "no file name given for the picture", error);
	// Clipping keeps the row arithmetic below inside the canvas: on a 10 x 10 canvas, (5, 5, 20,
	// 20) becomes (5, 5, 9, 9), which is 25 pixels and 75 bytes.
	area = area.Intersect(IntRect{0, 0, canvas.Width() - 1, canvas.Height() - 1});
	if (area.IsEmpty())
		return Fail(B_BAD_VALUE, std::string("nothing to write to ") + path + ": the area is empty",
			error);
	std::vector<uint8> rgb(size_t(area.Width()) * size_t(area.Height()) * 3);
	uint8* out = rgb.data();
	for (int32 y = area.top; y <= area.bottom; y++) {
		const uint32* row = canvas.Pixels() + size_t(y) * size_t(canvas.Width());
		for (int32 x = area.left; x <= area.right; x++) {
			*out++ = uint8(row[x] >> 16);
			*out++ = uint8(row[x] >> 8);
			*out++ = uint8(row[x]);
		}
	}
	// libpng needs the structure zeroed and its version set before the first call.
	png_image image = {};
	image.version = PNG_IMAGE_VERSION;
	image.width = png_uint_32(area.Width());
	image.height = png_uint_32(area.Height());
	image.format = PNG_FORMAT_RGB;
	// On failure libpng removes the partial file.
	if (png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) == 0)
		return Fail(B_IO_ERROR, std::string("cannot write ") + path + ": " + image.message, error);
	return B_OK;
}

status_t PngFile::Read(const char* path, Canvas* canvas, std::string* error)
{
	if (path == nullptr || *path == '\0' || canvas == nullptr)
		return Fail(B_BAD_VALUE, "no file name or canvas given for the picture", error);
	const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
	if (file == nullptr)
		return Fail(errno == ENOENT ? B_ENTRY_NOT_FOUND : B_IO_ERROR,
			std::string("cannot read ") + path + ": " + std::strerror(errno), error);
	png_image image = {};
	image.version = PNG_IMAGE_VERSION;
	if (png_image_begin_read_from_stdio(&image, file.get()) == 0)
		return Fail(B_BAD_DATA, std::string("cannot read ") + path + ": " + image.message, error);
	// Only the header has been read so far, so nothing is allocated for an oversized picture. The
	// product is taken in 64 bits because two 32-bit sides can overflow; 16384 x 16384 is exactly
	// the limit and passes.
	if (uint64(image.width) * image.height > kLargestPicture || image.width > INT32_MAX
		|| image.height > INT32_MAX) {
		// png_image_finish_read frees the decoder state itself; leaving before it means freeing
		// that state here.
		png_image_free(&image);
		return Fail(B_BAD_DATA, std::string("cannot read ") + path + ": the picture is too large",
			error);
	}
	// Four bytes a pixel laid out so that each reads as 0xAARRGGBB in a native uint32.
	image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
	Canvas picture(int32(image.width), int32(image.height));
	if (png_image_finish_read(&image, nullptr, picture.Pixels(), 0, nullptr) == 0)
		return Fail(B_BAD_DATA, std::string("cannot read ") + path + ": " + image.message, error);
	// Clears the alpha byte, which the canvas format leaves at zero: 0xFF102030 becomes
	// 0x00102030. Nothing is blended, so a half-transparent pixel keeps its full colour.
	uint32* pixel = picture.Pixels();
	for (size_t i = 0; i < size_t(picture.Width()) * size_t(picture.Height()); i++)
		pixel[i] &= 0x00ffffff;
	*canvas = std::move(picture);
	return B_OK;
}
