// CPU images: PNG (and the other stb_image formats) in, PNG out, and screen capture.
#include "platform_internal.h"

#include <epoxy/gl.h>

#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
// Images are written through a callback that checks every write (below), never by stb's own file
// functions, which leave the result of fwrite and fclose unchecked.
#define STBI_WRITE_NO_STDIO
// Decoded pixels come from malloc, so UnloadImage frees every image the same way.
#define STBI_MALLOC(size) std::malloc(size)
#define STBI_REALLOC(pointer, size) std::realloc(pointer, size)
#define STBI_FREE(pointer) std::free(pointer)
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "replacement_file.h"

namespace {

// Lower-cased extension of a file name, with its dot ("" when there is none).
std::string extensionOf(const char* fileName) {
  const char* dot = std::strrchr(fileName, '.');
  const char* slash = std::strrchr(fileName, '/');
  if (dot == nullptr || (slash != nullptr && dot < slash)) return "";
  std::string extension(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// An RGBA8 image around `pixels`, which must come from malloc.
Image rgbaImage(void* pixels, int width, int height) {
  Image image{};
  image.data = pixels;
  image.width = width;
  image.height = height;
  image.mipmaps = 1;
  image.format = PIXELFORMAT_UNCOMPRESSED_R8G8B8A8;
  return image;
}

// stb's write callback: appends the bytes to the new file, which notes the first write that failed.
void writeToImageFile(void* context, void* data, int size) {
  if (size > 0) {
    static_cast<quorvantile::ReplacementFile*>(context)->write(
        std::string_view(static_cast<const char*>(data), static_cast<size_t>(size)));
  }
}

// Encodes an RGBA8 image into the file; 0 when the encoder could not (out of memory).
using Encoder = int (*)(const Image& image, quorvantile::ReplacementFile& file);

int encodePng(const Image& image, quorvantile::ReplacementFile& file) {
  return stbi_write_png_to_func(writeToImageFile, &file, image.width, image.height, 4, image.data, image.width * 4);
}
int encodeBmp(const Image& image, quorvantile::ReplacementFile& file) {
  return stbi_write_bmp_to_func(writeToImageFile, &file, image.width, image.height, 4, image.data);
}
int encodeTga(const Image& image, quorvantile::ReplacementFile& file) {
  return stbi_write_tga_to_func(writeToImageFile, &file, image.width, image.height, 4, image.data);
}
int encodeJpg(const Image& image, quorvantile::ReplacementFile& file) {
  return stbi_write_jpg_to_func(writeToImageFile, &file, image.width, image.height, 4, image.data, 90);
}

// The encoder of a lower-cased extension, or nullptr for a format not written.
Encoder encoderFor(const std::string& extension) {
  if (extension == ".png") return encodePng;
  if (extension == ".bmp") return encodeBmp;
  if (extension == ".tga") return encodeTga;
  if (extension == ".jpg" || extension == ".jpeg") return encodeJpg;
  return nullptr;
}

}  // namespace

extern "C" {

Image LoadImage(const char* fileName) {
  Image image{};
  if (fileName == nullptr) return image;
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels = stbi_load(fileName, &width, &height, &channels, 4);
  if (pixels == nullptr) {
    TraceLog(LOG_WARNING, "IMAGE: failed to load %s: %s", fileName, stbi_failure_reason());
    return image;
  }
  return rgbaImage(pixels, width, height);
}

Image GenImageColor(int width, int height, Color color) {
  Image image{};
  if (width <= 0 || height <= 0) return image;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  auto* pixels = static_cast<Color*>(std::malloc(count * sizeof(Color)));
  if (pixels == nullptr) return image;
  for (size_t i = 0; i < count; ++i) pixels[i] = color;
  return rgbaImage(pixels, width, height);
}

bool IsImageValid(Image image) {
  return image.data != nullptr && image.width > 0 && image.height > 0 && image.format > 0 && image.mipmaps > 0;
}

void UnloadImage(Image image) { std::free(image.data); }

Color GetImageColor(Image image, int x, int y) {
  if (image.data == nullptr || image.format != PIXELFORMAT_UNCOMPRESSED_R8G8B8A8 || x < 0 || y < 0 ||
      x >= image.width || y >= image.height) {
    return Color{0, 0, 0, 0};
  }
  return static_cast<const Color*>(
      image.data)[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
}

// Reads the framebuffer after drawing what is queued: rows top-down, alpha forced to 255.
Image LoadImageFromScreen(void) {
  Image image{};
  if (!IsWindowReady()) return image;
  quorvantile::platform::renderFlush();
  const int width = GetRenderWidth();
  const int height = GetRenderHeight();
  if (width <= 0 || height <= 0) return image;
  const size_t row = static_cast<size_t>(width) * 4;
  const size_t bytes = row * static_cast<size_t>(height);
  auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
  if (pixels == nullptr) return image;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // OpenGL hands the bottom row over first.
  for (int y = 0; y < height / 2; ++y) {
    unsigned char* top = pixels + static_cast<size_t>(y) * row;
    std::swap_ranges(top, top + row, pixels + static_cast<size_t>(height - 1 - y) * row);
  }
  for (size_t i = 3; i < bytes; i += 4) pixels[i] = 255;
  return rgbaImage(pixels, width, height);
}

// Writes the image as PNG (or BMP/TGA/JPG by extension) to a new file beside `fileName`, renamed over it
// once written and closed whole; true only then. A write that fails (a full disk) removes the new file
// and leaves no empty or cut image behind, and an image that was there before stays whole, its
// permissions going to the new one. Nothing is synced to the disk: the images exported are screenshots,
// taken in the middle of play under a fresh name, and a wait for the disk would hold up the frame for a
// file whose loss in a power cut takes nothing that was there before.
bool ExportImage(Image image, const char* fileName) {
  if (fileName == nullptr || !IsImageValid(image) || image.format != PIXELFORMAT_UNCOMPRESSED_R8G8B8A8) return false;
  const Encoder encode = encoderFor(extensionOf(fileName));
  if (encode == nullptr) {
    TraceLog(LOG_WARNING, "IMAGE: unsupported export format for %s", fileName);
    return false;
  }
  quorvantile::ReplacementFile file(fileName, quorvantile::Durability::Unsynced);
  if (!file.isOpen()) {
    TraceLog(LOG_WARNING, "IMAGE: failed to open %s: %s", fileName, std::strerror(file.error()));
    return false;
  }
  const bool encoded = encode(image, file) != 0;
  if (encoded && file.commit()) return true;
  TraceLog(LOG_WARNING, "IMAGE: failed to write %s: %s", fileName,
           encoded ? std::strerror(file.error()) : "the encoder ran out of memory");
  return false;
}

}  // extern "C"
