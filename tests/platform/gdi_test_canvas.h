// A memory DC with a bitmap to draw on, and a way to read its pixels back
// the way a window does (BitBlt onto a surface we own).
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/linux/internal.h"
#include "platform/linux/testing/testing.h"
#include "platform/linux/win32_api.h"

namespace gdi_test {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

struct Box {  // ink bounds, right and bottom excluded; empty when left >= right
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Reads what a DC shows into an image (through BitBlt, as a window would).
inline Image Snapshot(HDC dc, int width, int height) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  HDC target = w32::CreateSurfaceDc(s);
  BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  w32::DestroySurfaceDc(target);
  cairo_surface_flush(s);
  Image image{width, height, {}};
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      uint32_t p = row[x];
      image.pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
  }
  cairo_surface_destroy(s);
  return image;
}

// The bounds of every pixel that differs from the background.
inline Box InkBox(const Image& image, COLORREF background) {
  Box box{image.width, image.height, 0, 0};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y) == background) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  if (box.right == 0) box = {};
  return box;
}

// A memory DC with a compatible bitmap of the given size, filled with a
// background; everything it made is deleted again on destruction.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF background = RGB(0, 0, 0))
      : width_(width), height_(height), background_(background) {
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(dc_, width, height);
    oldBitmap_ = SelectObject(dc_, bitmap_);
    Clear();
  }
  ~Canvas() {
    SelectObject(dc_, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void Clear() {
    HBRUSH brush = CreateSolidBrush(background_);
    RECT all{0, 0, width_, height_};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  HDC dc() const { return dc_; }
  COLORREF background() const { return background_; }
  Image Snap() const { return Snapshot(dc_, width_, height_); }
  Box Ink() const { return InkBox(Snap(), background_); }

 private:
  int width_, height_;
  COLORREF background_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
};

// Selects a pen and a brush for the life of a scope, then restores and deletes them.
class PenAndBrush {
 public:
  PenAndBrush(HDC dc, HPEN pen, HBRUSH brush) : dc_(dc), pen_(pen), brush_(brush) {
    oldPen_ = SelectObject(dc, pen);
    oldBrush_ = SelectObject(dc, brush);
  }
  ~PenAndBrush() {
    SelectObject(dc_, oldPen_);
    SelectObject(dc_, oldBrush_);
    DeleteObject(pen_);
    DeleteObject(brush_);
  }
  PenAndBrush(const PenAndBrush&) = delete;
  PenAndBrush& operator=(const PenAndBrush&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr;
};

}  // namespace gdi_test
