// The X11 backend's pixels: which of the server's visuals the clock draws
// on, and how cairo's x8r8g8b8 pixels become that visual's.
//
// Implements: the choice of a TrueColor visual of 16 to 32 bits a pixel;
// each channel narrowed by dropping its low bits (5-6-5) or widened by
// repeating its high bits (10-10-10, so that 255 is the channel's top).
// Limits: TrueColor only; pixels of 2 or 4 bytes.
#include <bit>
#include <cstring>

#include "platform/linux/backends/x11_internal.h"

namespace w32::x11 {
namespace {

// An 8-bit value in 'bits' bits, placed at 'shift'.
uint32_t Channel(uint32_t value, int bits, int shift) {
  uint32_t v = 0;
  if (bits <= 8) {
    v = value >> (8 - bits);
  } else {  // the top bits again below, as many as are needed
    for (int have = 0; have < bits; have += 8) v = (v << 8) | value;
    v >>= (bits + 7) / 8 * 8 - bits;
  }
  return v << shift;
}

void FillChannel(uint32_t (&table)[256], unsigned long mask) {
  const int shift = mask ? std::countr_zero(mask) : 0;
  const int bits = std::popcount(mask);
  for (uint32_t value = 0; value < 256; ++value) {
    table[value] = bits ? Channel(value, bits, shift) : 0;
  }
}

bool Usable(const XVisualInfo& v, int (*bitsPerPixel)(int)) {
  if (v.c_class != TrueColor || v.depth < 16 || v.depth > 32) return false;
  const int bits = bitsPerPixel(v.depth);
  return bits == 16 || bits == 32;
}

bool IsX8R8G8B8(const XVisualInfo& v) {
  return v.red_mask == 0xFF0000 && v.green_mask == 0xFF00 && v.blue_mask == 0xFF;
}

}  // namespace

PixelFormat FormatOf(unsigned long redMask, unsigned long greenMask, unsigned long blueMask,
                     int bytes) {
  PixelFormat f;
  f.bytes = bytes;
  f.direct = bytes == 4 && redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF;
  FillChannel(f.red, redMask);
  FillChannel(f.green, greenMask);
  FillChannel(f.blue, blueMask);
  return f;
}

uint32_t Pack(const PixelFormat& f, uint32_t rgb) {
  return f.red[(rgb >> 16) & 0xFF] | f.green[(rgb >> 8) & 0xFF] | f.blue[rgb & 0xFF];
}

void ConvertPixels(const PixelFormat& f, const unsigned char* from, int fromStride,
                   unsigned char* to, int toStride, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(from + ptrdiff_t(y) * fromStride);
    unsigned char* out = to + ptrdiff_t(y) * toStride;
    if (f.bytes == 2) {
      auto* row = reinterpret_cast<uint16_t*>(out);
      for (int x = 0; x < width; ++x) row[x] = uint16_t(Pack(f, in[x]));
    } else {
      auto* row = reinterpret_cast<uint32_t*>(out);
      for (int x = 0; x < width; ++x) row[x] = Pack(f, in[x]);
    }
  }
}

int ChooseVisual(const XVisualInfo* visuals, int count, VisualID preferred,
                 int (*bitsPerPixel)(int depth)) {
  int deepest = -1;
  for (int i = 0; i < count; ++i) {
    if (visuals[i].visualid == preferred && Usable(visuals[i], bitsPerPixel)) return i;
  }
  for (int i = 0; i < count; ++i) {
    const XVisualInfo& v = visuals[i];
    if (!Usable(v, bitsPerPixel)) continue;
    if (v.depth == 24 && IsX8R8G8B8(v)) return i;
    // A 32-bit visual has an alpha channel a compositor would read: last.
    auto rank = [](int depth) { return depth == 32 ? 0 : depth; };
    if (deepest < 0 || rank(v.depth) > rank(visuals[deepest].depth)) deepest = i;
  }
  return deepest;
}

}  // namespace w32::x11
