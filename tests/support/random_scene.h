// A seeded random scene of every drawing call the layer records: fills,
// rounded rectangles, ellipses, lines of any pen and texts in every format,
// for tests that compare partial replays with full ones.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "platform/linux/win32_api.h"

namespace random_scene {

// How large a scene's shapes may be.
struct Limits {
  int width, height;  // the picture
  int maxSize;        // a shape's box, and the line's rise
  int maxPen;         // pen width
  int maxFont;        // em height
};

struct Shape {
  int kind;  // 0 fill, 1 round rect, 2 ellipse, 3 line, 4 text
  RECT r;
  int pen;  // width, 0 for none
  COLORREF a, b;
  int size, weight;
  std::wstring text;
  UINT format;
  int rise;  // a line ends this far above the box's bottom
};

inline Shape RandomShape(std::mt19937& rng, const Limits& l) {
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Shape s;
  s.kind = in(0, 4);
  const int x = in(-l.maxSize / 5, l.width), y = in(-l.maxSize / 5, l.height);
  s.r = {x, y, x + in(0, l.maxSize), y + in(0, l.maxSize * 3 / 4)};
  s.pen = in(0, 2) == 0 ? 0 : in(1, l.maxPen);
  s.a = RGB(in(0, 255), in(0, 255), in(0, 255));
  s.b = RGB(in(0, 255), in(0, 255), in(0, 255));
  s.size = in(6, l.maxFont);
  s.weight = in(0, 2) == 0 ? 700 : 400;
  const wchar_t* words[] = {L"12:34:56", L"Hg", L"MARBELQUIST", L"00:00:01.23",
                            L"\x00c5ngstr\x00f6m"};
  s.text = words[in(0, 4)];
  const UINT formats[] = {DT_SINGLELINE | DT_VCENTER, DT_SINGLELINE | DT_VCENTER | DT_CENTER,
                          DT_SINGLELINE | DT_VCENTER | DT_RIGHT, DT_NOCLIP | DT_SINGLELINE,
                          DT_WORDBREAK};
  s.format = formats[in(0, 4)];
  s.rise = l.maxSize * 3 / 8;
  return s;
}

// Changes a scene a little, the way a clock's picture changes from one
// paint to the next: up to three shapes replaced, inserted or removed.
inline void Edit(std::vector<Shape>& scene, std::mt19937& rng, const Limits& l) {
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int edits = in(0, 3);
  for (int i = 0; i < edits; ++i) {
    const int what = in(0, 9);
    const size_t at = size_t(in(0, int(scene.size()) - 1));
    if (what < 6) {
      scene[at] = RandomShape(rng, l);
    } else if (what < 8) {
      scene.insert(scene.begin() + long(at), RandomShape(rng, l));
    } else if (scene.size() > 5) {
      scene.erase(scene.begin() + long(at));
    }
  }
}

inline void Draw(HDC dc, const Shape& s) {
  if (s.kind == 0) {
    HBRUSH brush = CreateSolidBrush(s.a);
    FillRect(dc, &s.r, brush);
    DeleteObject(brush);
    return;
  }
  if (s.kind == 4) {
    HFONT font = CreateFontW(-s.size, 0, 0, 0, s.weight, 0, 0, 0, 0, 0, 0, 0, 0, L"Segoe UI");
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, s.a);
    SetBkMode(dc, s.pen == 1 ? OPAQUE : TRANSPARENT);
    RECT r = s.r;
    DrawTextW(dc, s.text.c_str(), -1, &r, s.format);
    SelectObject(dc, old);
    DeleteObject(font);
    return;
  }
  HPEN pen = s.pen ? CreatePen(PS_SOLID, s.pen, s.b) : static_cast<HPEN>(GetStockObject(NULL_PEN));
  HBRUSH brush = CreateSolidBrush(s.a);
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
  if (s.kind == 1) RoundRect(dc, s.r.left, s.r.top, s.r.right, s.r.bottom, s.size, s.size / 2);
  if (s.kind == 2) Ellipse(dc, s.r.left, s.r.top, s.r.right, s.r.bottom);
  if (s.kind == 3) {
    MoveToEx(dc, s.r.left, s.r.top, nullptr);
    LineTo(dc, s.r.right, s.r.bottom - s.rise);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

}  // namespace random_scene
