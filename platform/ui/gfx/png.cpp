#include "platform/ui/gfx/png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace platform {

bool WritePng(const Bitmap& bitmap, const std::string& hostPath) {
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || hostPath.empty())
        return false;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() * 3);
    const Pixel* in = bitmap.Pixels();
    for (std::size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
        rgb[i * 3] = static_cast<unsigned char>(in[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(in[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(in[i]);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.Width());
    image.height = static_cast<png_uint_32>(bitmap.Height());
    image.format = PNG_FORMAT_RGB;
    // Written beside the target and renamed, so a failure leaves no half file.
    const std::string temp = hostPath + ".tmp" + std::to_string(::getpid());
    const bool ok = png_image_write_to_file(&image, temp.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!ok) {
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), hostPath.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::unique_ptr<Bitmap> ReadPng(const std::string& hostPath) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, hostPath.c_str()))
        return nullptr;
    image.format = PNG_FORMAT_BGRA;
    auto bitmap = Bitmap::Create(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!bitmap) {
        png_image_free(&image);
        return nullptr;
    }
    // BGRA bytes are 0xAARRGGBB words on this little-endian layout.
    if (!png_image_finish_read(&image, nullptr, bitmap->Pixels(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    const std::size_t n = static_cast<std::size_t>(bitmap->Width()) * bitmap->Height();
    for (std::size_t i = 0; i < n; ++i)
        bitmap->Pixels()[i] |= 0xFF000000u;
    return bitmap;
}

}  // namespace platform
