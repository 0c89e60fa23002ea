// Giving back the start's pages: what is still used comes back unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "gdi_test_canvas.h"
#include "platform/linux/internal.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Image;

// Resident pages that are backed by files (statm's third field).
long ResidentFilePages() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0, shared = 0;
  statm >> size >> resident >> shared;
  return shared;
}

// Text through Pango, cairo and fontconfig; a date through ICU; figures.
Image DrawScene(Canvas& canvas) {
  canvas.Clear();
  HFONT font =
      CreateFontW(-30, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Segoe UI");
  HGDIOBJ previous = SelectObject(canvas.dc(), font);
  SetTextColor(canvas.dc(), RGB(240, 200, 90));
  SetBkMode(canvas.dc(), TRANSPARENT);
  RECT line{10, 10, 390, 60};
  DrawTextW(canvas.dc(), L"23:59:58 Ünïcödé", -1, &line, DT_LEFT | DT_SINGLELINE);
  SelectObject(canvas.dc(), previous);
  DeleteObject(font);
  HBRUSH brush = CreateSolidBrush(RGB(30, 140, 220));
  HGDIOBJ oldBrush = SelectObject(canvas.dc(), brush);
  RoundRect(canvas.dc(), 20, 80, 300, 180, 24, 24);
  Ellipse(canvas.dc(), 310, 80, 390, 160);
  SelectObject(canvas.dc(), oldBrush);
  DeleteObject(brush);
  return canvas.Snap();
}

std::wstring FormatDate() {
  SYSTEMTIME date{};
  date.wYear = 2026, date.wMonth = 12, date.wDay = 18, date.wDayOfWeek = 5;
  wchar_t buffer[128] = {};
  const int count =
      GetDateFormatW(LOCALE_USER_DEFAULT, 0, &date, L"dddd, MMMM d yyyy", buffer, 128);
  return std::wstring(buffer, count > 0 ? size_t(count - 1) : 0);
}

TEST(ShedStartUpMemory, DropsFilePagesAndEverythingStillWorksAsBefore) {
  Canvas canvas(400, 200);
  const Image before = DrawScene(canvas);
  const std::wstring date = FormatDate();
  ASSERT_FALSE(date.empty());

  const long residentBefore = ResidentFilePages();
  w32::ShedStartUpMemory();
  EXPECT_LT(ResidentFilePages(), residentBefore);

  // Relocated data and everything written must have stayed: the same
  // libraries draw the same pixels and name the same day.
  const Image after = DrawScene(canvas);
  EXPECT_EQ(after.pixels, before.pixels);
  EXPECT_EQ(FormatDate(), date);
  w32::ShedStartUpMemory();  // twice is harmless
  EXPECT_EQ(DrawScene(canvas).pixels, before.pixels);
}

}  // namespace
