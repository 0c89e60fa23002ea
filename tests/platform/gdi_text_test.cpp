// Text: alignment in the rectangle, clipping without ellipsis, literal
// ampersands and angle brackets, sizes, weights and steady digits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/platform/gdi_test_canvas.h"

namespace {

using gdi_test::Box;
using gdi_test::Canvas;
using gdi_test::Image;

constexpr COLORREF White = RGB(255, 255, 255);
// DT_LEFT is zero, so left alignment is simply the lack of another alignment flag. DT_VCENTER
// takes effect only together with DT_SINGLELINE.
constexpr UINT Left = DT_SINGLELINE | DT_VCENTER;
constexpr UINT Centred = Left | DT_CENTER;
constexpr UINT Right = Left | DT_RIGHT;

HFONT MakeFont(int size, int weight) {
  // A negative height asks for the em height; a positive one would be the height of the whole line
  // cell. The caller has to delete the font.
  return CreateFontW(-size, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
}

// Draws one string on a fresh black canvas and measures its ink.
struct Written {
  Image image;
  // In canvas coordinates, not relative to the text rectangle.
  Box ink;
  // What DrawTextW returned: a height, or 0 when it refused the call.
  int result = 0;
};

// Each call builds its own canvas and font and releases both, so two results can be compared pixel
// by pixel. A length of -1 reads up to the null.
Written Write(const WCHAR* text, RECT rect, UINT format, int size = 16, int weight = 400,
              int length = -1, int width = 300, int height = 60) {
  Canvas canvas(width, height);
  HFONT font = MakeFont(size, weight);
  HGDIOBJ old = SelectObject(canvas.dc(), font);
  // In the default opaque mode the white box behind the text would be measured as ink.
  SetBkMode(canvas.dc(), TRANSPARENT);
  SetTextColor(canvas.dc(), White);
  Written w;
  w.result = DrawTextW(canvas.dc(), text, length, &rect, format);
  // The font has to leave the DC before it is deleted, since a selected object is refused.
  SelectObject(canvas.dc(), old);
  DeleteObject(font);
  w.image = canvas.Snap();
  w.ink = gdi_test::InkBox(w.image, RGB(0, 0, 0));
  return w;
}

TEST(GdiText, InkSitsWhereTheFormatPutsIt) {
  const RECT r{20, 10, 280, 50};
  struct Case {
    const char* name;
    UINT format;
  } cases[] = {{"left", Left}, {"centred", Centred}, {"right", Right}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Written w = Write(L"HELLO 1234", r, c.format);
    ASSERT_FALSE(w.ink.Empty());
    if (c.format == Left) {
      EXPECT_NEAR(w.ink.left, r.left, 2);
    } else if (c.format == Right) {
      EXPECT_NEAR(w.ink.right, r.right, 2);
    } else {
      // Adding the two edges compares centres without halving. The rectangle gives 20 + 280 = 300,
      // and a tolerance of 4 on the sum lets the centre be off by 2 pixels.
      EXPECT_NEAR(w.ink.left + w.ink.right, r.left + r.right, 4);
    }
    EXPECT_NEAR(w.ink.top + w.ink.bottom, r.top + r.bottom, 4) << "vertically centred";
    EXPECT_GE(w.ink.left, r.left);
    EXPECT_LE(w.ink.right, r.right);
  }
}

TEST(GdiText, TextWiderThanItsRectangleIsCutAtTheEdgeWithoutEllipsis) {
  const WCHAR* text = L"The quick brown fox jumps over the lazy dog";
  Written wide = Write(text, {10, 10, 290, 50}, Left);
  Written cut = Write(text, {10, 10, 120, 50}, Left);
  // Shows that the text really is wider than the narrow rectangle; otherwise the checks on the cut
  // one would prove nothing.
  EXPECT_GT(wide.ink.right, 120);
  EXPECT_LE(cut.ink.right, 120) << "nothing past the right edge";
  EXPECT_GE(cut.ink.right, 116) << "the text runs up to the edge";
  for (int y = 0; y < 60; ++y) {  // inside the box it is the very same text: no "..."
    for (int x = 0; x < 120; ++x)
      ASSERT_EQ(cut.image.At(x, y), wide.image.At(x, y)) << x << "," << y;
  }
  // This rectangle is 6 pixels high, while capitals at size 16 stand about 11, so the centred text
  // sticks out above and below.
  Written low = Write(L"HELLO", {10, 28, 200, 34}, Left);
  EXPECT_GE(low.ink.top, 28) << "cut at the top edge too";
  EXPECT_LE(low.ink.bottom, 34);
}

TEST(GdiText, AmpersandsAndMarkupAreDrawnAsCharacters) {
  const RECT r{10, 10, 290, 50};
  Written plain = Write(L"AB", r, Left | DT_NOPREFIX);
  Written amp = Write(L"A&B", r, Left | DT_NOPREFIX);
  EXPECT_GT(amp.ink.Width(), plain.ink.Width() + 5) << "the ampersand is drawn";
  EXPECT_LE(amp.ink.bottom, plain.ink.bottom + 1) << "nothing is underlined";

  Written x = Write(L"x", r, Left | DT_NOPREFIX);
  Written markup = Write(L"<b>x</b>", r, Left | DT_NOPREFIX);
  // If the tags were read as markup, the text above would shrink to a single bold x. This one
  // shows that bold does look different here.
  Written bold = Write(L"x", r, Left | DT_NOPREFIX, 16, 700);
  EXPECT_GT(markup.ink.Width(), 5 * x.ink.Width()) << "all eight characters";
  EXPECT_NE(bold.image.pixels, x.image.pixels);
  // Read as an entity this would be a single ampersand. Drawn literally it is five characters,
  // well over three times the width of an x.
  Written entity = Write(L"&amp;", r, Left | DT_NOPREFIX);
  EXPECT_GT(entity.ink.Width(), 3 * x.ink.Width());
}

TEST(GdiText, WithoutNoPrefixAnAmpersandMarksTheNextLetter) {
  const RECT r{10, 10, 290, 50};
  Written plain = Write(L"HI", r, Left);
  Written marked = Write(L"&HI", r, Left);
  // Capitals end at the baseline and the underline lies below it, so the ink reaches further down.
  EXPECT_GT(marked.ink.bottom, plain.ink.bottom) << "H is underlined";
  EXPECT_NEAR(marked.ink.left, plain.ink.left, 1) << "and the & itself is not drawn";
  EXPECT_NEAR(marked.ink.right, plain.ink.right, 1);
  Written doubled = Write(L"A&&B", r, Left);
  Written literal = Write(L"A&B", r, Left | DT_NOPREFIX);
  EXPECT_EQ(doubled.image.pixels, literal.image.pixels) << "&& is one ampersand";
}

TEST(GdiText, SizeIsTheEmHeightInPixels) {
  struct Case {
    int size;
  } cases[] = {{12}, {24}, {48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // The canvas is 120 high so that the largest size fits. For 48 the expected height is 0.71 *
    // 48 = 34.08, for 12 it is 8.52.
    Written w = Write(L"H", {10, 0, 290, 120}, Left, c.size, 400, -1, 300, 120);
    // A capital of Segoe UI or Open Sans stands about 0.7 em.
    EXPECT_NEAR(w.ink.Height(), 0.71 * c.size, 1.5);
  }
}

TEST(GdiText, HeavierWeightsDrawWiderStrokes) {
  const RECT r{10, 10, 290, 50};
  auto inkSum = [](const Written& w) {
    long sum = 0;
    // White text on black makes the green value a measure of how much of a pixel is covered, so
    // partly covered edge pixels count in proportion.
    for (COLORREF p : w.image.pixels) sum += GetGValue(p);
    return sum;
  };
  long regular = inkSum(Write(L"MMMM", r, Left, 20, 400));
  long semibold = inkSum(Write(L"MMMM", r, Left, 20, 600));
  long bold = inkSum(Write(L"MMMM", r, Left, 20, 700));
  EXPECT_LT(regular, semibold);
  EXPECT_LT(semibold, bold);
}

TEST(GdiText, DigitsHaveOneWidth) {
  Canvas canvas(10, 10);
  HFONT font = MakeFont(40, 700);
  HGDIOBJ old = SelectObject(canvas.dc(), font);
  auto width = [&](const WCHAR* text) {
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and writes the text's extent into the rectangle. As left is 0,
    // right is the width.
    DrawTextW(canvas.dc(), text, -1, &r, DT_SINGLELINE | DT_CALCRECT);
    return r.right;
  };
  int reference = width(L"00:00.00");
  // All the strings have eight characters, with the colon and the dot in the same places, so a
  // difference in width can only come from the digits.
  for (const WCHAR* text : {L"11:11.11", L"12:34.56", L"78:90.17", L"44:44.44"}) {
    EXPECT_EQ(width(text), reference) << std::wstring(text).size();
  }
  SelectObject(canvas.dc(), old);
  DeleteObject(font);
}

TEST(GdiText, LengthEmptinessAndTheReturnedHeight) {
  const RECT r{10, 10, 290, 50};
  Written full = Write(L"Hello", r, Left, 16, 400, -1);
  Written part = Write(L"Hello", r, Left, 16, 400, 3);
  Written hel = Write(L"Hel", r, Left, 16, 400, -1);
  EXPECT_EQ(part.image.pixels, hel.image.pixels) << "an explicit length stops there";
  EXPECT_NE(full.image.pixels, hel.image.pixels);
  EXPECT_GT(full.result, 0);

  Written top = Write(L"Hello", r, DT_SINGLELINE, 16);
  EXPECT_GE(top.result, 16) << "a line is at least the em high";
  EXPECT_LE(top.result, 26);
  EXPECT_GT(full.result, top.result) << "centred: the offset from the top to the text's bottom";

  for (int length : {0, -1}) {
    Written empty = Write(L"", r, Left, 16, 400, length);
    EXPECT_TRUE(empty.ink.Empty());
  }
  EXPECT_EQ(Write(L"Hello", r, Left, 16, 400, -2).result, 0) << "only -1 means 'to the null'";
  EXPECT_TRUE(Write(L"Hello", {50, 10, 40, 50}, Left).ink.Empty()) << "inverted rectangle";
  // The width here is 2^32 - 1, more than an int can hold, and the expected outcome is that no ink
  // appears.
  EXPECT_TRUE(Write(L"Hello", {INT32_MIN, 0, INT32_MAX, 60}, Centred).ink.Empty());
}

TEST(GdiText, EveryCodePointIsSafe) {
  // The values include a lone surrogate, one past the last code point 0x10FFFF, and a negative
  // number. They fit because wchar_t has 32 bits on Linux. The array has a null in the middle and
  // none at the end, so the length must be passed.
  const WCHAR odd[] = {L'a',  WCHAR(0xD800), WCHAR(0x110000), WCHAR(-5),
                       L'\0', L'é',          WCHAR(0x1F600),  L'b'};
  Written w = Write(odd, {10, 10, 290, 50}, Left, 16, 400, int(std::size(odd)));
  EXPECT_FALSE(w.ink.Empty());
  Written lines = Write(L"one\ntwo\r\nthree", {10, 10, 290, 50}, Left);
  EXPECT_LE(lines.ink.Height(), 24) << "single line stays one line";
}

TEST(GdiText, ANullInsideACountedStringIsACharacterNotTheEnd) {
  const WCHAR text[] = {L'a', L'b', L'\0', L'W', L'W'};
  Written counted = Write(text, {10, 10, 290, 50}, Left, 16, 400, int(std::size(text)));
  Written head = Write(L"ab", {10, 10, 290, 50}, Left);
  ASSERT_FALSE(head.ink.Empty());
  // The margin is one em, which the two Ws together have to exceed. If drawing stopped at the
  // null, both right edges would be the same.
  EXPECT_GT(counted.ink.right, head.ink.right + 16) << "the text after the null is drawn";
}

TEST(GdiText, EachFontShapesItsOwnText) {
  // The same text in a new font must not reuse the old font's shapes, even
  // when the new font takes the deleted one's handle slot.
  const RECT r{10, 0, 290, 120};
  // Write deletes its font before it returns, so the next call's font may well get the same slot.
  Written small = Write(L"WWW", r, Left, 12, 400, -1, 300, 120);
  Written large = Write(L"WWW", r, Left, 40, 400, -1, 300, 120);
  Written smallAgain = Write(L"WWW", r, Left, 12, 400, -1, 300, 120);
  // The sizes differ by 40 / 12, about 3.3, so a factor of 2 leaves room for rounding.
  EXPECT_GT(large.ink.Width(), 2 * small.ink.Width());
  EXPECT_EQ(smallAgain.image.pixels, small.image.pixels);
}

TEST(GdiText, ManyDifferentLabelsStillDrawTheFirstOneRight) {
  // More distinct texts than the layer keeps shaped: old ones are dropped and
  // shaped again when they come back.
  Canvas canvas(300, 60);
  HFONT font = MakeFont(16, 400);
  HGDIOBJ old = SelectObject(canvas.dc(), font);
  SetBkMode(canvas.dc(), TRANSPARENT);
  SetTextColor(canvas.dc(), White);
  auto draw = [&](const std::wstring& text) {
    RECT r{10, 10, 290, 50};
    DrawTextW(canvas.dc(), text.c_str(), -1, &r, Left);
  };
  draw(L"Label 0");
  Image first = canvas.Snap();
  // These pile up on top of each other, which does not matter: the first picture is already saved,
  // and the canvas is cleared before the label is drawn again.
  for (int i = 1; i < 1500; ++i) draw(L"Label " + std::to_wstring(i));
  canvas.Clear();
  draw(L"Label 0");
  EXPECT_EQ(canvas.Snap().pixels, first.pixels);
  SelectObject(canvas.dc(), old);
  DeleteObject(font);
}

TEST(GdiText, OpaqueModePaintsBehindTheText) {
  Canvas canvas(100, 40);
  SetTextColor(canvas.dc(), RGB(255, 0, 0));
  RECT r{0, 0, 100, 40};
  DrawTextW(canvas.dc(), L"Hi", -1, &r, Left);  // a new DC is opaque with a white background
  Box ink = canvas.Ink();
  EXPECT_FALSE(ink.Empty());
  bool white = false;
  Image image = canvas.Snap();
  // The text is red, so pure white can only come from the box behind it. The ink check alone would
  // not tell the two apart.
  for (COLORREF p : image.pixels) white |= p == RGB(255, 255, 255);
  EXPECT_TRUE(white);
}

TEST(GdiDrawLog, RecordsTextWithFontColourAndFormat) {
  Canvas canvas(100, 40);
  HFONT font = MakeFont(18, 600);
  HGDIOBJ old = SelectObject(canvas.dc(), font);
  SetTextColor(canvas.dc(), RGB(1, 2, 3));
  RECT r{1, 2, 99, 38};
  // Started after the font and colour are set, so the log should hold just the two calls that
  // follow.
  win32_testing::StartDrawLog();
  DrawTextW(canvas.dc(), L"A&B<i>", -1, &r, Centred | DT_NOPREFIX);
  // The length of 2 must carry through to the log, which is expected to hold AB and not the whole
  // string.
  DrawTextW(canvas.dc(), L"ABCDEF", 2, &r, Right);
  auto log = win32_testing::TakeDrawLog();
  win32_testing::StopDrawLog();
  // ASSERT, because the checks below index both entries.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, win32_testing::DrawKind::Text);
  EXPECT_EQ(log[0].text, L"A&B<i>");
  // The font was made with a height of -18; the log gives the size as a positive number.
  EXPECT_EQ(log[0].fontSize, 18);
  EXPECT_EQ(log[0].fontWeight, 600);
  EXPECT_EQ(log[0].textColor, RGB(1, 2, 3));
  EXPECT_EQ(log[0].format, Centred | DT_NOPREFIX);
  EXPECT_EQ(log[0].rect.right, 99);
  EXPECT_EQ(log[1].text, L"AB");
  SelectObject(canvas.dc(), old);
  DeleteObject(font);
}

}  // namespace
