// What the X11 backend reads from the server besides events: which visual
// it draws on, how a picture's pixels become that visual's, and the
// desktop's scale from an XSETTINGS manager's settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/backends/x11_internal.h"

namespace {

using w32::x11::ChooseVisual;
using w32::x11::FormatOf;
using w32::x11::Pack;

// Narrowing cuts low bits off: d0762b becomes 0x1A, 0x1D and 0x05 in 565, packed as 0xD3A5.
// Widening 8 bits to 10 shifts left by 2 and fills the gap with the top two bits: 0x80 gives 0x200
// | 0x2 = 0x202, and 0xFF reaches the full 0x3FF.
TEST(X11Pixels, ChannelsAreNarrowedByTheirLowBitsAndWidenedByRepeatingTheirHighOnes) {
  const auto direct = FormatOf(0xFF0000, 0xFF00, 0xFF, 4);
  const auto rgb565 = FormatOf(0xF800, 0x7E0, 0x1F, 2);
  const auto rgb101010 = FormatOf(0x3FF00000, 0xFFC00, 0x3FF, 4);
  const auto bgr101010 = FormatOf(0x3FF, 0xFFC00, 0x3FF00000, 4);
  // Direct means the picture's own 32-bit layout, whose pixels need no conversion. The 10-bit
  // format also takes 4 bytes but has other masks, so size alone does not decide.
  EXPECT_TRUE(direct.direct);
  EXPECT_FALSE(rgb565.direct);
  EXPECT_FALSE(rgb101010.direct);
  // The case 0x070307 guards against rounding: 7 >> 3 and 3 >> 2 are both 0, while rounding to the
  // nearest step would make each of them 1.
  struct Case {
    const char* name;
    const w32::x11::PixelFormat* format;
    uint32_t rgb, expected;
  } cases[] = {
      {"x8r8g8b8 as it is", &direct, 0x101319, 0x101319},
      {"565 white", &rgb565, 0xFFFFFF, 0xFFFF},
      {"565 black", &rgb565, 0x000000, 0x0000},
      {"565 the accent d0762b", &rgb565, 0xD0762B,
       (0xD0 >> 3) << 11 | (0x76 >> 2) << 5 | 0x2B >> 3},
      {"565 just below a step stays below it", &rgb565, 0x070307, 0x0000},
      {"10-bit white is the top of each channel", &rgb101010, 0xFFFFFF, 0x3FFFFFFF},
      {"10-bit 0x80 repeats its top bits", &rgb101010, 0x800000, 0x202u << 20},
      {"10-bit 0x01 becomes 4", &rgb101010, 0x000001, 0x004},
      {"10-bit in blue-first order", &bgr101010, 0xFF0001, 0x3FF | 0x004u << 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pack(*c.format, c.rgb), c.expected) << c.name;
  }
}

TEST(X11Pixels, ARectangleIsConvertedRowByRowIntoTheImagesStride) {
  const auto rgb565 = FormatOf(0xF800, 0x7E0, 0x1F, 2);
  // The grey 0x808080 becomes 0x10, 0x20 and 0x10 in 565, packed as 0x8410.
  const uint32_t picture[2][3] = {{0xFFFFFF, 0xFF0000, 0x00FF00}, {0x0000FF, 0, 0x808080}};
  uint16_t image[2][4] = {{1, 1, 1, 7}, {1, 1, 1, 7}};  // a wider row; the last column is not ours
  // The strides are in bytes: 12 is three 4-byte source pixels, 8 is four 2-byte image pixels.
  // Only three columns are converted, so the 7 at the end of each image row must survive.
  w32::x11::ConvertPixels(rgb565, reinterpret_cast<const unsigned char*>(picture), 12,
                          reinterpret_cast<unsigned char*>(image), 8, 3, 2);
  const uint16_t expected[2][4] = {{0xFFFF, 0xF800, 0x07E0, 7}, {0x001F, 0, 0x8410, 7}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(image[y][x], expected[y][x]) << x << ", " << y;
  }
}

// Fills in just the fields set here; the rest of the record stays zero.
XVisualInfo Visual(VisualID id, int depth, int c_class, unsigned long r, unsigned long g,
                   unsigned long b) {
  XVisualInfo v{};
  v.visualid = id, v.depth = depth, v.c_class = c_class;
  v.red_mask = r, v.green_mask = g, v.blue_mask = b;
  return v;
}

// Stands in for the server's answer on how wide a stored pixel is, which can be more than its
// depth: 24 and 30 both take 32 bits.
int BitsPerPixel(int depth) { return depth <= 8 ? 8 : depth <= 16 ? 16 : 32; }

// The expected value is an index into the list, not a visual's id, and -1 means none is usable.
// The preferred visual is named by id and wins only if it qualifies itself.
TEST(X11Pixels, TheDefaultTrueColorVisualElseA24BitOneElseTheDeepestElseNone) {
  const XVisualInfo depth30 = Visual(1, 30, TrueColor, 0x3FF00000, 0xFFC00, 0x3FF);
  const XVisualInfo depth16 = Visual(2, 16, TrueColor, 0xF800, 0x7E0, 0x1F);
  const XVisualInfo depth24 = Visual(3, 24, TrueColor, 0xFF0000, 0xFF00, 0xFF);
  const XVisualInfo argb32 = Visual(4, 32, TrueColor, 0xFF0000, 0xFF00, 0xFF);
  const XVisualInfo pseudo8 = Visual(5, 8, PseudoColor, 0, 0, 0);
  // TrueColor, but stored in 8 bits, so it is never picked, not even when nothing else is left.
  const XVisualInfo true8 = Visual(6, 8, TrueColor, 0xE0, 0x1C, 0x3);
  // Has the same masks and depth as the usual 24-bit visual and differs only in class, so a choice
  // made by masks alone would wrongly take it.
  const XVisualInfo direct24 = Visual(7, 24, DirectColor, 0xFF0000, 0xFF00, 0xFF);
  struct Case {
    const char* name;
    std::vector<XVisualInfo> visuals;
    VisualID preferred;
    int expected;
  } cases[] = {
      {"a 30-bit desktop", {depth30, depth24, argb32}, 1, 0},
      {"a 16-bit desktop", {depth16, depth24}, 2, 0},
      {"a 24-bit desktop", {depth24, argb32}, 3, 0},
      {"an 8-bit default: the 24-bit one", {pseudo8, true8, depth16, depth24}, 5, 3},
      {"no 24-bit one: the deepest below 32", {pseudo8, argb32, depth16, depth30}, 5, 3},
      {"only 32 bits", {pseudo8, argb32}, 5, 1},
      {"TrueColor only at 8 bits", {pseudo8, true8}, 5, -1},
      {"no TrueColor at all", {pseudo8, direct24}, 5, -1},
      {"no visuals", {}, 5, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseVisual(c.visuals.data(), int(c.visuals.size()), c.preferred, BitsPerPixel),
              c.expected)
        << c.name;
  }
}

// The XSETTINGS layout: a byte order, a serial, a count, then each setting
// with its type, name and serial, padded to 4 bytes.
struct Settings {
  // The byte order Card16 and Card32 write in. It must be settled before the first number is
  // added.
  bool msb = false;
  std::vector<unsigned char> bytes;
  // 0x0102 is written as 01 02 when msb is set and as 02 01 otherwise.
  void Card16(uint32_t v) {
    for (int i = 0; i < 2; ++i) bytes.push_back((v >> (msb ? 8 * (1 - i) : 8 * i)) & 0xFF);
  }
  void Card32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back((v >> (msb ? 8 * (3 - i) : 8 * i)) & 0xFF);
  }
  // Pads the whole buffer, which equals padding the last item, because the header and every
  // finished setting end on a multiple of 4.
  void Pad() {
    while (bytes.size() % 4) bytes.push_back(0);
  }
  // The part common to all settings. The name's length is written without its padding: "Xft/DPI"
  // counts 7 and takes 8 bytes.
  void Head(int type, const std::string& name) {
    bytes.push_back(uint8_t(type));
    bytes.push_back(0);
    Card16(uint32_t(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    Pad();
    Card32(7);  // last-change serial
  }
  // Writes the 12-byte header. The count is whatever the caller claims and is not derived from the
  // settings added later, so a test can announce more than it delivers.
  Settings(bool bigEndian, int count) : msb(bigEndian) {
    bytes = {uint8_t(msb ? 1 : 0), 0, 0, 0};
    Card32(1);
    Card32(uint32_t(count));
  }
  Settings& Integer(const std::string& name, int32_t v) {
    Head(0, name);
    Card32(uint32_t(v));
    return *this;
  }
  // The length covers only the text, so a reader has to add the padding itself to find the next
  // setting.
  Settings& String(const std::string& name, const std::string& v) {
    Head(1, name);
    Card32(uint32_t(v.size()));
    bytes.insert(bytes.end(), v.begin(), v.end());
    Pad();
    return *this;
  }
  Settings& Colour(const std::string& name) {
    Head(2, name);
    // Four 16-bit channels make 8 bytes, so no padding is needed.
    for (int i = 0; i < 4; ++i) Card16(0xFFFF);
    return *this;
  }
};

// Xft/DPI holds 1024ths of a dot per inch, and 96 dpi is scale 1: 144 * 1024 gives 1.5 and 120 *
// 1024 gives 1.25. A result of 0 means no scale was found.
TEST(X11Settings, XftDpiIsFoundAmongTheOtherSettingsInEitherByteOrder) {
  auto scale = [](const Settings& s) {
    return w32::x11::XSettingsScale(s.bytes.data(), s.bytes.size());
  };
  EXPECT_EQ(scale(Settings(false, 1).Integer("Xft/DPI", 144 * 1024)), 1.5);
  EXPECT_EQ(scale(Settings(true, 1).Integer("Xft/DPI", 192 * 1024)), 2);
  // The dpi comes last, behind a string, a colour and another integer, so it is found only if each
  // kind is skipped by its exact length.
  EXPECT_EQ(scale(Settings(false, 4)
                      .String("Net/ThemeName", "Adwaita")
                      .Colour("Gtk/Color")
                      .Integer("Xft/Antialias", 1)
                      .Integer("Xft/DPI", 120 * 1024)),
            1.25);
  EXPECT_EQ(scale(Settings(false, 1).Integer("Xft/Antialias", 1)), 0) << "no dpi";
  EXPECT_EQ(scale(Settings(false, 1).Integer("Xft/DPI", -1)), 0) << "the manager's default";
  // A count larger than what follows, a string running past the end, a
  // byte order neither says: nothing is read past the bytes.
  EXPECT_EQ(scale(Settings(false, 3).Integer("Gdk/WindowScalingFactor", 2)), 0);
  Settings cut(false, 1);
  cut.String("Net/ThemeName", "Adwaita");
  // "Adwaita" with its padding takes the last 8 bytes. Dropping 4 leaves four of the seven
  // characters the length promises.
  cut.bytes.resize(cut.bytes.size() - 4);
  EXPECT_EQ(scale(cut), 0);
  Settings odd(false, 1);
  odd.Integer("Xft/DPI", 144 * 1024);
  // The first byte is the order mark, valid only as 0 or 1. The setting behind it is intact, so
  // the mark alone causes the refusal.
  odd.bytes[0] = 7;
  EXPECT_EQ(scale(odd), 0);
  EXPECT_EQ(w32::x11::XSettingsScale(nullptr, 0), 0);
}

}  // namespace
