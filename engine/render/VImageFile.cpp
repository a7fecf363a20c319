// PNG through libpng; other pictures (TGA) through stb_image.
#include "engine/render/VImageFile.h"

#include "engine/base/VisError.h"

#include <png.h>
#include <stb_image.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// Lets unique_ptr close the FILE on every return path; a null pointer is skipped.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// libpng reports errors by longjmp: nothing with a destructor lives in these frames
// between setjmp and the end of the libpng calls.
bool WritePngRows(FILE* file, const VImage& image, const std::vector<unsigned char>& rgb) {
  // Writes rgb, width * 3 bytes per row from the top. A libpng error jumps back to the setjmp
  // below, which frees both structs and returns false.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp returns nonzero only when libpng jumps back; info may still be null, so only a real one
  // is destroyed.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, (png_uint_32)image.width, (png_uint_32)image.height, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) png_write_row(png, rgb.data() + (size_t)y * image.width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The format is set after the header is read so that finish_read converts any PNG colour type to 4
// bytes per pixel.
bool ReadPng(const std::vector<unsigned char>& data, VImage& out) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return false;
  image.format = PNG_FORMAT_RGBA;
  // Sizes are bounded before allocating: 100 x 50 RGBA, for example, needs 20000 bytes.
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    return false;
  }
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out.width = (int)image.width;
  out.height = (int)image.height;
  out.rgba = std::move(pixels);
  return true;
}

// Any other picture goes to stb_image (TGA, plain or run-length coded, among them).
// stb_image reads past the end of a short file as zeros: a plain TGA must hold all
// its pixels.
bool ReadOther(const std::vector<unsigned char>& d, VImage& out) {
  // For uncompressed true-colour (2) or grey (3) TGA, the pixels start after the 18-byte header,
  // the ID (length in byte 0) and the colour map (bytes 5..7). A 2 x 2 24-bit file without either
  // needs 18 + 4 * 3 = 30 bytes.
  if (d.size() >= 18 && (d[2] == 2 || d[2] == 3)) {
    const size_t width = d[12] | (d[13] << 8), height = d[14] | (d[15] << 8);
    const size_t start = 18 + (size_t)d[0] + (size_t)(d[5] | (d[6] << 8)) * ((d[7] + 7) / 8);
    if (d.size() < start + width * height * ((d[16] + 7) / 8)) return false;
  }
  int width = 0, height = 0, channels = 0;
  if (d.empty() || !stbi_info_from_memory(d.data(), (int)d.size(), &width, &height, &channels) || width <= 0 ||
      height <= 0 || width > 16384 || height > 16384)
    return false;
  // Requesting 4 channels makes stb_image expand grey or RGB input to RGBA.
  stbi_uc* pixels = stbi_load_from_memory(d.data(), (int)d.size(), &width, &height, &channels, 4);
  if (!pixels) return false;
  out.width = width;
  out.height = height;
  out.rgba.assign(pixels, pixels + (size_t)width * height * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace

bool VImageFile::WritePng(const char* path, const VImage& image) {
  if (!path || image.width <= 0 || image.height <= 0 || image.rgba.size() != (size_t)image.width * image.height * 4) {
    Vision::Error.Warning("PNG not written: no picture");
    return false;
  }
  std::vector<unsigned char> rgb((size_t)image.width * image.height * 3);
  for (size_t i = 0, n = (size_t)image.width * image.height; i < n; ++i)
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = image.rgba[i * 4 + c];
  FilePtr file(fopen(path, "wb"));
  if (!file) {
    Vision::Error.Warning("PNG not written: cannot create \"%s\"", path);
    return false;
  }
  bool ok = WritePngRows(file.get(), image, rgb);
  // release stops FileCloser closing the file twice; fclose's result counts because buffered bytes
  // are written then, and a failed write removes the partial file.
  ok = fclose(file.release()) == 0 && ok;
  if (!ok) {
    Vision::Error.Warning("PNG not written: write to \"%s\" failed", path);
    remove(path);
  }
  return ok;
}

bool VImageFile::Read(const char* path, VImage& out) {
  // A null path opens the empty name instead, keeping null out of the stream constructor; the next
  // line returns false.
  std::ifstream in(path ? path : "", std::ios::binary);
  if (!path || !in) return false;
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (data.size() >= 8 && std::equal(kPngSignature, kPngSignature + 8, data.begin())) return ReadPng(data, out);
  return ReadOther(data, out);
}
