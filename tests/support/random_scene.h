// A seeded random scene of every drawing call the layer records: fills,
// rounded rectangles, ellipses, lines of any pen and texts in every format,
// labels that mix scripts (Latin, Greek, Cyrillic, digits, and Armenian from
// a fallback font) and, when asked, figures larger than 2^26 device pixels
// and lines from the 2^22 coordinate limit. It changes the way a clock's
// picture changes: a few shapes replaced, inserted or removed, and labels
// edited in place. For tests that compare partial replays with full ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
  // One new shape in ten is a figure of more than 2^26 device pixels or a
  // line from the coordinate limit, reaching into the picture.
  bool farShapes = false;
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

// Pieces a label is made of, and the characters an edit in place puts in:
// words of one script and stretches where two meet.
inline constexpr const wchar_t* kPieces[] = {L"12:34:56",
                                             L"Hg",
                                             L"MARBELQUIST",
                                             L"00:00:01.23",
                                             L"\u00c5ngstr\u00f6m",
                                             L"AV",
                                             L"fi",
                                             L"\u03a9\u03c1\u03b1",
                                             L"\u0392\u03a9",
                                             L"\u0412\u0440\u0435\u043c\u044f",
                                             L"\u0416\u0434",
                                             L"\u053a\u0561\u0574",
                                             L" ",
                                             L"07",
                                             L"B\u03a9",
                                             L"\u03a9A",
                                             L"W\u0416",
                                             L"\u0434f",
                                             L"\u03bb7:",
                                             L"T\u0561"};
inline constexpr wchar_t kLetters[] =
    L"0123456789:. ABfiVWg\u03a9\u03b1\u0393\u03bb\u0416\u044f\u0434\u053a\u0561\u0562";

// Words, or now and then any characters one after another.
inline std::wstring RandomText(std::mt19937& rng) {
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::wstring text;
  if (in(0, 2) == 0) {
    for (int n = in(3, 12); n > 0; --n) text += kLetters[in(0, int(std::size(kLetters)) - 2)];
    return text;
  }
  for (int n = in(1, 3); n > 0; --n) text += kPieces[in(0, int(std::size(kPieces)) - 1)];
  return text;
}

// A figure of more than 2^26 pixels whose outline crosses the picture, now
// and then out to the coordinate limit, or a line from the limit into the
// picture.
inline void MakeFar(Shape& s, std::mt19937& rng, const Limits& l) {
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  constexpr int kLimit = 1 << 22;
  s.kind = in(1, 3);
  if (s.kind == 3) {  // from a corner or an edge of the coordinate range
    const int x = in(0, 2) == 0 ? in(-l.width, 2 * l.width) : in(0, 1) ? kLimit : -kLimit;
    const int y = in(0, 2) == 0 ? in(-l.height, 2 * l.height) : in(0, 1) ? kLimit : -kLimit;
    s.r = {x, y, in(0, l.width), in(0, l.height)};
    s.rise = 0;
    return;
  }
  const int w = in(0, 4) == 0 ? kLimit : in(8193, 14000);
  const int h = in(0, 4) == 0 ? kLimit : in(8193, 14000);
  // The middle of one side passes through (x, y), give or take a little,
  // where an ellipse's outline is nearly straight.
  const int x = in(0, l.width), y = in(0, l.height);
  const int left = x - w / 2 + in(-w / 64, w / 64), top = y - h / 2 + in(-h / 64, h / 64);
  switch (in(0, 3)) {
    case 0: s.r = {x, top, std::min(x + w, kLimit), top + h}; break;
    case 1: s.r = {std::max(x - w, -kLimit), top, x, top + h}; break;
    case 2: s.r = {left, y, left + w, std::min(y + h, kLimit)}; break;
    default: s.r = {left, std::max(y - h, -kLimit), left + w, y}; break;
  }
  if (in(0, 1)) s.size = in(1000, 3 * std::min(w, h));  // round corners of any size
}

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
  s.text = RandomText(rng);
  const UINT formats[] = {DT_SINGLELINE | DT_VCENTER, DT_SINGLELINE | DT_VCENTER | DT_CENTER,
                          DT_SINGLELINE | DT_VCENTER | DT_RIGHT, DT_NOCLIP | DT_SINGLELINE,
                          DT_WORDBREAK};
  s.format = formats[in(0, 4)];
  s.rise = l.maxSize * 3 / 8;
  if (l.farShapes && in(0, 9) == 0) MakeFar(s, rng, l);
  return s;
}

// One to three characters of a label changed, as a running clock's label
// changes: the same rectangle, face and colour. Mostly a digit becomes
// another (digits are all as wide, so the rest stays where it was), else any
// character becomes any other.
inline void EditInPlace(Shape& s, std::mt19937& rng) {
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int n = in(1, 3); n > 0 && !s.text.empty(); --n) {
    wchar_t& c = s.text[size_t(in(0, int(s.text.size()) - 1))];
    const bool digit = c >= L'0' && c <= L'9';
    c = digit && in(0, 3) ? wchar_t(L'0' + in(0, 9))
                          : kLetters[in(0, int(std::size(kLetters)) - 2)];
  }
}

// Changes a scene a little, the way a clock's picture changes from one
// paint to the next: up to three shapes replaced, inserted or removed, or
// labels edited in place. Returns the count of labels edited in place.
inline int Edit(std::vector<Shape>& scene, std::mt19937& rng, const Limits& l) {
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int edits = in(0, 3);
  int inPlace = 0;
  for (int i = 0; i < edits; ++i) {
    const int what = in(0, 19);
    const size_t at = size_t(in(0, int(scene.size()) - 1));
    if (what < 6) {
      scene[at] = RandomShape(rng, l);
    } else if (what < 8) {
      scene.insert(scene.begin() + long(at), RandomShape(rng, l));
    } else if (what < 10) {
      if (scene.size() > 5) scene.erase(scene.begin() + long(at));
    } else {
      for (size_t k = 0; k < scene.size(); ++k) {  // the first label from there on
        Shape& s = scene[(at + k) % scene.size()];
        if (s.kind == 4) {
          EditInPlace(s, rng);
          ++inPlace;
          break;
        }
      }
    }
  }
  return inPlace;
}

// A figure of more than 2^26 pixels or a line from beyond 2^16, at scale 1.
inline bool IsFar(const Shape& s) {
  const int64_t w = int64_t{s.r.right} - s.r.left, h = int64_t{s.r.bottom} - s.r.top;
  if (s.kind == 1 || s.kind == 2) return w * h > (int64_t{1} << 26);
  return s.kind == 3 && (std::abs(s.r.left) > 65536 || std::abs(s.r.top) > 65536);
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
