// Build-time tool: writes the program's icon (icon 100) as PNG files for the
// desktop's icon theme, one per size, scaled up from the compiled-in bitmap
// by whole pixels so it stays sharp. Light grey, the bitmap's transparent
// colour, becomes transparent.
//
// Usage: tessel_icon_export OUTPUT_FOLDER SIZE...
// Writes OUTPUT_FOLDER/SIZExSIZE/apps/tessel.png; SIZE a multiple of 32.

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/gfx/bitmap.h"
#include "resources/resources.h"

namespace {

// Holds colour bits only: WriteIcon masks each pixel to 24 bits before comparing, so whatever the
// top byte of a pixel carries cannot spoil the match.
constexpr platform::Pixel kTransparent = 0xC0C0C0;

// Each output pixel reads the art pixel at its coordinates divided by the scale: with art 32 wide
// and size 64 the scale is 2, and columns 62 and 63 both read column 31. The size must be a
// positive multiple of the art's width, which main checks; a smaller one would give scale 0 and a
// division by zero.
bool WriteIcon(const platform::Bitmap& art, int size, const std::filesystem::path& file) {
    const int scale = size / art.Width();
    // The cast comes first so that the whole product is computed in size_t and not in int.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const platform::Pixel p = art.PixelAt(x / scale, y / scale) & 0xFFFFFFu;
            unsigned char* out = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            out[0] = static_cast<unsigned char>(p >> 16);
            out[1] = static_cast<unsigned char>(p >> 8);
            out[2] = static_cast<unsigned char>(p);
            out[3] = p == kTransparent ? 0 : 255;
        }
    }
    png_image image;
    // libpng expects a zeroed structure with the version filled in before any call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    // The row stride of 0 tells libpng that rows are packed without gaps, as the index computed
    // above lays them out.
    const bool ok = png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: tessel_icon_export OUTPUT_FOLDER SIZE...\n";
        return 2;
    }
    RegisterResources();
    const std::unique_ptr<platform::Bitmap> art = platform::LoadBitmapResource("IDI_TESSEL");
    if (!art || art->Width() != art->Height()) {
        std::cerr << "tessel_icon_export: the program icon is missing or not square\n";
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        // atoi gives 0 for text that is not a number, so the first test rejects that along with
        // negative sizes. With art 32 wide, 48 fails the second test, leaving 16.
        if (size < art->Width() || size % art->Width() != 0) {
            std::cerr << "tessel_icon_export: " << argv[i] << " is not a multiple of "
                      << art->Width() << "\n";
            return 2;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / name / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error || !WriteIcon(*art, size, folder / "tessel.png")) {
            std::cerr << "tessel_icon_export: cannot write " << (folder / "tessel.png") << "\n";
            return 1;
        }
    }
    return 0;
}
