// 24-bit pictures: box-filter scaling and JPEG through libjpeg.
#include "engine/render/VImageMap.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>

namespace {

// Weights of the source pixels that one target pixel covers along one axis.
struct Span {
  // Index of the first source pixel; weights[i] belongs to source pixel first + i, and the weights
  // sum to 1.
  int first = 0;
  std::vector<float> weights;
};

std::vector<Span> Spans(int source, int target) {
  std::vector<Span> spans((size_t)target);
  const double step = (double)source / target;
  for (int t = 0; t < target; ++t) {
    const double from = t * step, to = (t + 1) * step;
    Span& span = spans[(size_t)t];
    // Clamping to source - 1 keeps float rounding at the far edge inside the row, and last never
    // falls below first, so each span has a weight.
    span.first = std::min((int)std::floor(from), source - 1);
    const int last = std::min(std::max((int)std::ceil(to) - 1, span.first), source - 1);
    double total = 0.0;
    for (int s = span.first; s <= last; ++s) {
      const double w = std::max(0.0, std::min(to, (double)s + 1.0) - std::max(from, (double)s));
      span.weights.push_back((float)w);
      total += w;
    }
    // Dividing by total keeps a uniform area's value unchanged; if every overlap came out zero the
    // pixels share equally instead.
    for (float& w : span.weights) w = total > 0.0 ? (float)(w / total) : 1.0f / (float)span.weights.size();
  }
  return spans;
}

// libjpeg reports errors by calling error_exit, which must not return.
struct JpegError {
  // mgr must stay the first member: libjpeg hands back info->err, a pointer to mgr, and
  // OnJpegError casts it to the whole struct.
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

// error_exit must not return, so this jumps to the setjmp of the running encode or decode;
// OnJpegMessage drops warning text instead of printing it.
void OnJpegError(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void OnJpegMessage(j_common_ptr) {}

}  // namespace

VImageMap::VImageMap(int width, int height, std::vector<uint8_t> rgb) {
  if (width <= 0 || height <= 0 || rgb.size() != (size_t)width * height * 3) return;
  m_iWidth = width;
  m_iHeight = height;
  m_rgb = std::move(rgb);
}

bool VImageMap::Scale(int width, int height) {
  if (IsEmpty() || width < 1 || height < 1) return false;
  if (width == m_iWidth && height == m_iHeight) return true;
  const std::vector<Span> columns = Spans(m_iWidth, width), rows = Spans(m_iHeight, height);
  // Across first, into floats; then down.
  std::vector<float> across((size_t)width * m_iHeight * 3);
  // The float pass keeps fractional sums so each channel is rounded only once, in the vertical
  // pass.
  for (int y = 0; y < m_iHeight; ++y) {
    const uint8_t* src = m_rgb.data() + (size_t)y * m_iWidth * 3;
    float* dst = across.data() + (size_t)y * width * 3;
    for (int x = 0; x < width; ++x) {
      const Span& span = columns[(size_t)x];
      float r = 0, g = 0, b = 0;
      for (size_t i = 0; i < span.weights.size(); ++i) {
        const uint8_t* p = src + (size_t)(span.first + (int)i) * 3;
        r += span.weights[i] * p[0];
        g += span.weights[i] * p[1];
        b += span.weights[i] * p[2];
      }
      dst[x * 3] = r, dst[x * 3 + 1] = g, dst[x * 3 + 2] = b;
    }
  }
  std::vector<uint8_t> out((size_t)width * height * 3);
  for (int y = 0; y < height; ++y) {
    const Span& span = rows[(size_t)y];
    for (int x = 0; x < width * 3; ++x) {
      float v = 0;
      for (size_t i = 0; i < span.weights.size(); ++i)
        v += span.weights[i] * across[(size_t)(span.first + (int)i) * width * 3 + (size_t)x];
      out[(size_t)y * width * 3 + (size_t)x] = (uint8_t)std::clamp((int)std::lround(v), 0, 255);
    }
  }
  m_iWidth = width;
  m_iHeight = height;
  m_rgb = std::move(out);
  return true;
}

bool VImageMap::EncodeJpeg(int quality, std::vector<uint8_t>& out) const {
  out.clear();
  if (IsEmpty()) return false;
  jpeg_compress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = OnJpegError;
  error.mgr.output_message = OnJpegMessage;
  // jpeg_mem_dest allocates and grows this buffer; it is freed with free on both the error and the
  // normal path.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Set before jpeg_create_compress so any libjpeg error from here on returns false after
  // destroying the partly built struct.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    free(buffer);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = (JDIMENSION)m_iWidth;
  info.image_height = (JDIMENSION)m_iHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Quality outside 1..100 is clamped; TRUE restricts the quantisation tables to baseline values.
  jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(m_rgb.data() + (size_t)info.next_scanline * m_iWidth * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  out.assign(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  free(buffer);
  return true;
}

bool VImageMap::DecodeJpeg(const std::vector<uint8_t>& file, VImageMap& out) {
  // Reset first so every failure leaves out empty.
  out = VImageMap();
  if (file.empty()) return false;
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = OnJpegError;
  error.mgr.output_message = OnJpegMessage;
  // Held outside the frame: nothing set after setjmp lives in a register.
  auto rgb = std::make_unique<std::vector<uint8_t>>();
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), (unsigned long)file.size());
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Asking for RGB makes libjpeg convert greyscale and YCbCr files to 3 bytes per pixel, matching
  // the map's layout.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const int width = (int)info.output_width, height = (int)info.output_height;
  rgb->resize((size_t)width * height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb->data() + (size_t)info.output_scanline * width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  out = VImageMap(width, height, std::move(*rgb));
  // The constructor checks the buffer size again, so a zero-sized image reports false.
  return !out.IsEmpty();
}

bool VImageMap::ReadJpegSize(const uint8_t* data, size_t size, int& width, int& height) {
  width = height = 0;
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  size_t at = 2;
  while (at < size) {
    if (data[at] != 0xFF) return false;
    while (at < size && data[at] == 0xFF) ++at;  // fill bytes
    if (at >= size) return false;
    const uint8_t marker = data[at++];
    // Markers without a segment.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
    // The end, or the picture data, before any frame.
    if (marker == 0xD9 || marker == 0xDA) return false;
    if (at + 2 > size) return false;
    // The length counts its own two bytes, so at + length is the next marker; a value below 2
    // cannot be valid.
    const size_t length = ((size_t)data[at] << 8) | data[at + 1];
    if (length < 2) return false;
    // Frames: C0..CF but the Huffman table (C4), the extension (C8) and the
    // arithmetic conditioning (CC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // After the length come precision, height and width: FF C0 00 11 08 01 E0 02 80 gives height
      // 0x01E0 = 480 and width 0x0280 = 640.
      if (length < 7 || at + 7 > size) return false;
      height = (data[at + 3] << 8) | data[at + 4];
      width = (data[at + 5] << 8) | data[at + 6];
      return true;
    }
    at += length;
  }
  return false;
}
