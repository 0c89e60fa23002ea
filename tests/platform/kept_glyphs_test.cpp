// Times, counts and dates are drawn from glyph masks kept per face instead
// of being shaped and rasterised whole; every pixel must be what shaping
// and rasterising the string gives, at every desktop scale, and a window
// that shows a running time must change only where its glyphs changed.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/gdi32/gdi_text_internal.h"
#include "platform/linux/internal.h"
#include "platform/linux/scale.h"
#include "platform/linux/testing/testing.h"

namespace {

constexpr int Width = 760;
constexpr int Height = 150;
constexpr COLORREF Background = RGB(29, 34, 43);

// The running strings of the pages, each with every value each field shows.
enum class Kind { Clock, Stopwatch, HoursMinutes, TwoDigits, Day };

std::vector<std::wstring> Strings(Kind kind) {
  std::vector<std::wstring> out;
  wchar_t text[32];
  for (int k = 0; k < 100; ++k) {
    const int hours = k % 24, minutes = k % 60, seconds = k * 37 % 60;
    switch (kind) {
      case Kind::Clock:  // the local and UTC clocks, 12- and 24-hour, the countdown
        if (k >= 60) return out;
        std::swprintf(text, 32, L"%02d:%02d:%02d", hours, minutes, seconds);
        break;
      case Kind::Stopwatch:  // hundredths; the hours grow past two figures
        std::swprintf(text, 32, L"%02d:%02d:%02d.%02d", k == 99 ? 100 : hours, minutes, seconds, k);
        break;
      case Kind::HoursMinutes:  // world clocks and alarms
        if (k >= 60) return out;
        std::swprintf(text, 32, L"%02d:%02d", hours, minutes);
        break;
      case Kind::TwoDigits:  // the alarm editor
        if (k >= 60) return out;
        std::swprintf(text, 32, L"%02d", k);
        break;
      case Kind::Day:  // the calendar's days
        if (k >= 31) return out;
        std::swprintf(text, 32, L"%d", k + 1);
        break;
    }
    out.push_back(text);
  }
  return out;
}

struct Label {
  Kind kind;
  int size, weight;
  UINT format;
  RECT rect;
};

// The running labels at the ends of their size ranges and at the start size.
const Label Labels[] = {
    {Kind::Clock, 44, FW_BOLD, DT_SINGLELINE | DT_VCENTER, {10, 20, 740, 120}},
    {Kind::Clock, 90, FW_BOLD, DT_SINGLELINE | DT_VCENTER, {10, 20, 740, 120}},
    {Kind::Clock, 29, FW_BOLD, DT_SINGLELINE | DT_VCENTER, {10, 40, 740, 95}},
    {Kind::Clock, 43, FW_BOLD, DT_SINGLELINE | DT_VCENTER, {10, 40, 740, 95}},
    {Kind::Clock, 102, FW_BOLD, DT_SINGLELINE | DT_VCENTER | DT_CENTER, {5, 10, 755, 140}},
    {Kind::Stopwatch, 48, FW_BOLD, DT_SINGLELINE | DT_VCENTER | DT_CENTER, {10, 20, 740, 128}},
    {Kind::Stopwatch, 83, FW_BOLD, DT_SINGLELINE | DT_VCENTER | DT_CENTER, {10, 20, 740, 128}},
    {Kind::Stopwatch, 19, FW_SEMIBOLD, DT_SINGLELINE | DT_VCENTER, {10, 40, 250, 90}},
    {Kind::Stopwatch, 17, FW_NORMAL, DT_SINGLELINE | DT_VCENTER | DT_RIGHT, {10, 40, 250, 90}},
    {Kind::HoursMinutes, 33, FW_BOLD, DT_SINGLELINE | DT_VCENTER, {10, 30, 300, 92}},
    {Kind::HoursMinutes, 52, FW_BOLD, DT_SINGLELINE | DT_VCENTER, {10, 30, 300, 92}},
    {Kind::HoursMinutes, 29, FW_BOLD, DT_SINGLELINE | DT_VCENTER, {10, 30, 160, 89}},
    {Kind::TwoDigits, 57, FW_BOLD, DT_SINGLELINE | DT_VCENTER | DT_CENTER, {10, 30, 135, 110}},
    {Kind::Day, 19, FW_SEMIBOLD, DT_SINGLELINE | DT_VCENTER | DT_CENTER, {10, 30, 90, 70}},
    {Kind::Day, 19, FW_BOLD, DT_SINGLELINE | DT_VCENTER | DT_CENTER, {10, 30, 90, 70}},
};

const double Scales[] = {1, 1.25, 1.5, 2, 3};

HFONT FontFor(const Label& label) {
  return CreateFontW(-label.size, 0, 0, 0, label.weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                     L"Segoe UI");
}

std::vector<uint32_t> PixelsOf(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    std::memcpy(pixels.data() + size_t(y) * size_t(width), data + size_t(y) * size_t(stride),
                size_t(width) * 4);
  }
  return pixels;
}

// A window's pixels at a scale, just large enough for a label, that the
// label is drawn straight onto.
struct Pane {
  cairo_surface_t* surface;
  HDC dc;
  Pane(int width, int height, double scale)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w32::DeviceLength(width, scale),
                                           w32::DeviceLength(height, scale))),
        dc(w32::CreateSurfaceDc(surface, nullptr, scale)) {}
  Pane(const Label& label, double scale)
      : Pane(label.rect.right + 10, label.rect.bottom + 10, scale) {}
  // The app keeps its fonts, and with them their faces' kept glyphs.
  HFONT font = nullptr;
  ~Pane() {
    DeleteObject(font);
    w32::DestroySurfaceDc(dc);
    cairo_surface_destroy(surface);
  }
  std::vector<uint32_t> Draw(const Label& label, const std::wstring& text) {
    HBRUSH back = CreateSolidBrush(Background);
    RECT all{0, 0, Width, Height};
    FillRect(dc, &all, back);
    if (!font) font = FontFor(label);
    HGDIOBJ previous = SelectObject(dc, font);
    SetTextColor(dc, RGB(244, 246, 249));
    SetBkMode(dc, TRANSPARENT);
    RECT r = label.rect;
    DrawTextW(dc, text.c_str(), -1, &r, label.format | DT_NOPREFIX);
    SelectObject(dc, previous);
    DeleteObject(back);
    return PixelsOf(surface);
  }
  // The same with the text shaped and rasterised whole, as a process that
  // never drew before draws it.
  std::vector<uint32_t> Shape(const Label& label, const std::wstring& text) {
    w32::TestHooks().coldCaches = true;
    std::vector<uint32_t> pixels = Draw(label, text);
    w32::gdi::ForgetLayouts();
    w32::TestHooks().coldCaches = false;
    return pixels;
  }
};

// Whether the text is drawn from kept glyphs at that scale at all.
bool Kept(const Label& label, const std::wstring& text, double scale) {
  using namespace w32::gdi;
  const FaceRef face =
      ScaledFace(MakeFace(-label.size, label.weight, false, false, false, L"Segoe UI"), scale);
  GlyphLine line;
  return KeptLine(*face, label.format, text.c_str(), text.size(), &line);
}

// Pixels whose colour differs (the unused byte aside).
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * 4) == 0) return 0;
  int count = 0;
  for (size_t i = 0; i < a.size(); ++i) count += ((a[i] ^ b[i]) & 0xFFFFFF) != 0;
  return count + int(a.size() != b.size());
}

TEST(KeptGlyphs, EveryRunningStringIsThePictureShapingGivesAtEveryScale) {
  for (double scale : Scales) {
    for (const Label& label : Labels) {
      Pane pane(label, scale);
      for (const std::wstring& text : Strings(label.kind)) {
        const std::string where = "size " + std::to_string(label.size) + " weight " +
                                  std::to_string(label.weight) + " scale " + std::to_string(scale) +
                                  " \"" + std::string(text.begin(), text.end()) + "\"";
        ASSERT_TRUE(Kept(label, text, scale)) << where;
        ASSERT_EQ(Differing(pane.Draw(label, text), pane.Shape(label, text)), 0) << where;
      }
    }
  }
}

TEST(KeptGlyphs, OtherTextIsShapedAsBefore) {
  const Label clock = Labels[0];
  for (const wchar_t* text : {L"12:07 PM", L"DAY 352", L"-12:07", L"12,5", L""}) {
    EXPECT_FALSE(Kept(clock, text, 1)) << std::string(text, text + wcslen(text));
  }
  Label wrapped = clock;
  wrapped.format = DT_WORDBREAK;  // may break inside a long number
  EXPECT_FALSE(Kept(wrapped, L"12:07", 1));
  using namespace w32::gdi;
  GlyphLine line;
  const FaceRef underlined = MakeFace(-44, FW_BOLD, false, true, false, L"Segoe UI");
  EXPECT_FALSE(KeptLine(*underlined, DT_SINGLELINE, L"12", 2, &line));
}

// A window that shows a running time: each paint records the label anew
// and the copy replays only what changed.
struct RunningWindow {
  double scale;
  cairo_surface_t* surface;
  std::shared_ptr<w32::RetainedPicture> picture = w32::NewRetainedPicture();
  HDC dc;
  explicit RunningWindow(double s)
      : scale(s),
        surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w32::DeviceLength(Width, s),
                                           w32::DeviceLength(Height, s))),
        dc(w32::CreateSurfaceDc(surface, picture.get(), s)) {}
  ~RunningWindow() {
    w32::DestroySurfaceDc(dc);
    cairo_surface_destroy(surface);
  }
  void Show(const Label& label, const std::wstring& text) {
    w32::ClearDamage(picture.get());
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, Width, Height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH back = CreateSolidBrush(Background);
    RECT all{0, 0, Width, Height};
    FillRect(memory, &all, back);
    HFONT font = FontFor(label);
    HGDIOBJ previous = SelectObject(memory, font);
    SetTextColor(memory, RGB(244, 246, 249));
    SetBkMode(memory, TRANSPARENT);
    RECT r = label.rect;
    DrawTextW(memory, text.c_str(), -1, &r, label.format | DT_NOPREFIX);
    BitBlt(dc, 0, 0, Width, Height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    SelectObject(memory, old);
    DeleteObject(font);
    DeleteObject(back);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
  std::vector<uint32_t> Pixels() { return PixelsOf(surface); }
  RECT Damaged() const {
    RECT all{0, 0, 0, 0};
    for (const RECT& r : w32::Damage(picture.get())) all = w32::gdi::Union(all, r);
    return all;
  }
};

TEST(KeptGlyphs, ARunningTimeRepaintsOnlyTheGlyphsThatChanged) {
  const Label stopwatch = Labels[6];
  struct Step {
    const wchar_t* before;
    const wchar_t* after;
    int changedFromEnd;  // characters that differ, counted from the end
  };
  const Step steps[] = {
      {L"00:01:26.31", L"00:01:26.32", 1},
      {L"00:01:26.39", L"00:01:26.40", 2},
      {L"00:01:59.99", L"00:02:00.00", 7},
      {L"00:01:26.31", L"00:01:26.31", 0},
  };
  for (double scale : Scales) {
    for (const Step& step : steps) {
      RunningWindow window(scale);
      window.Show(stopwatch, step.before);
      window.Show(stopwatch, step.after);
      const std::string where = "scale " + std::to_string(scale) + " " +
                                std::string(step.after, step.after + wcslen(step.after));
      // What a fresh window shows.
      EXPECT_EQ(Differing(window.Pixels(), Pane(Width, Height, scale).Shape(stopwatch, step.after)),
                0)
          << where;
      const RECT damage = window.Damaged();
      if (step.changedFromEnd == 0) {
        EXPECT_TRUE(w32::gdi::Empty(damage)) << where;
        continue;
      }
      // The unchanged glyphs to the left keep their pixels: the damage
      // starts within the last glyphs' share of the string.
      const std::wstring text = step.after;
      const Label& l = stopwatch;
      RECT measured = l.rect;
      HDC probe = CreateCompatibleDC(nullptr);
      HFONT font = FontFor(l);
      HGDIOBJ previous = SelectObject(probe, font);
      DrawTextW(probe, step.after, -1, &measured, DT_SINGLELINE | DT_CALCRECT);
      RECT head = l.rect;
      const std::wstring kept = text.substr(0, text.size() - size_t(step.changedFromEnd) - 1);
      DrawTextW(probe, kept.c_str(), -1, &head, DT_SINGLELINE | DT_CALCRECT);
      SelectObject(probe, previous);
      DeleteObject(font);
      DeleteDC(probe);
      const LONG left =
          l.rect.left + (l.rect.right - l.rect.left - (measured.right - measured.left)) / 2;
      const LONG keptRight = left + (head.right - head.left);
      EXPECT_GE(damage.left, w32::DeviceEdge(keptRight, scale)) << where;
      EXPECT_LT(damage.right - damage.left,
                w32::DeviceLength(measured.right - measured.left, scale))
          << where;
    }
  }
}

}  // namespace
