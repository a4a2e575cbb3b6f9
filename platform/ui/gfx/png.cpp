#include "platform/ui/gfx/png.h"

#include <png.h>

#include <sys/stat.h>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/system/codepage.h"
#include "platform/system/errors.h"
#include "platform/system/file_errors.h"
#include "platform/system/replacing_file.h"

namespace platform {

bool WritePng(const Bitmap& bitmap, const std::string& hostPath, std::string* why) {
    auto fail = [why](std::string text) {
        if (why)
            *why = std::move(text);
        return false;
    };
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
        return fail("there is no picture");
    if (hostPath.empty())
        return fail("no file name");
    // A device, a pipe or a folder keeps what it is: only a regular file (or a
    // new name) becomes a picture. A link is written through to its target.
    struct stat st;
    if (::stat(hostPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file");
    // The raster: a bitmap of scale 2 is a picture of twice its size.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(bitmap.RasterWidth()) *
                                   bitmap.RasterHeight() * 3);
    const Pixel* in = bitmap.Pixels();
    for (std::size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
        rgb[i * 3] = static_cast<unsigned char>(in[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(in[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(in[i]);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.RasterWidth());
    image.height = static_cast<png_uint_32>(bitmap.RasterHeight());
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    std::vector<unsigned char> bytes;
    bool ok = png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr) != 0;
    if (ok) {
        bytes.resize(size);
        ok = png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
    }
    png_image_free(&image);
    if (!ok)
        return fail("the picture could not be encoded");
    // Written like a document: a new version beside the file, in place when complete.
    ReplacingFile out;
    if (!out.OpenHost(hostPath) || !out.Write(bytes.data(), size) || !out.Commit())
        return fail(ToUtf8(ErrorText(LastError())));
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
