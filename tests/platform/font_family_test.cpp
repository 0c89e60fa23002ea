// A face's description names only the family fontconfig finds for its list
// where that leaves the fonts tried for every character as they were; text,
// characters from fallback fonts included, must come out the same either way.
#include <gtest/gtest.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "platform/linux/gdi32/gdi_internal.h"

namespace {

constexpr int Width = 900;
constexpr int Height = 120;
// Latin and digits, and stars, arrows and Armenian, which Open Sans does not
// have.
constexpr const char* Sample = "Ag 0123456789:05 \u2605\u2192\u2600 \u0531\u0562 MARBELQUIST";

std::vector<unsigned char> Drawn(const std::string& family, int weight, bool italic, int size,
                                 const char* text) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, Width, Height);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, family.c_str());
  pango_font_description_set_weight(d, PangoWeight(weight));
  pango_font_description_set_style(d, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, d);
  pango_layout_set_text(layout, text, -1);
  pango_cairo_show_layout(cr, layout);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<unsigned char> pixels(data, data + cairo_image_surface_get_stride(surface) * Height);
  pango_font_description_free(d);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return pixels;
}

TEST(FontFamily, ListsWhoseFirstFamiliesAreMissingNameTheOneFound) {
  struct Case {
    const char* families;
    int weight;
    bool italic;
    const char* described;
  } cases[] = {
      {"Segoe UI,Open Sans", 400, false, "Open Sans"},
      {"Segoe UI,Open Sans", 600, false, "Open Sans"},
      {"Segoe UI,Open Sans", 700, false, "Open Sans"},
      {"Segoe UI,Open Sans", 700, true, "Open Sans"},
      {"Open Sans", 400, false, "Open Sans"},
      // Found first, but the list puts DejaVu Serif before the fonts
      // fontconfig would try after Open Sans alone: the list stays.
      {"Open Sans,DejaVu Serif", 400, false, "Open Sans,DejaVu Serif"},
      {"DejaVu Serif,Open Sans", 400, false, "DejaVu Serif,Open Sans"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(w32::gdi::DescribedFamily(c.families, c.weight, c.italic), c.described)
        << c.families << " " << c.weight << (c.italic ? " italic" : "");
  }
}

TEST(FontFamily, TheFamilyNamedDrawsWhatTheListDraws) {
  for (const char* families :
       {"Segoe UI,Open Sans", "No Such Face,Open Sans", "Open Sans,DejaVu Serif"}) {
    for (int weight : {300, 400, 500, 600, 700, 800}) {
      for (bool italic : {false, true}) {
        for (int size : {10, 13, 24, 43, 79}) {
          const std::string described = w32::gdi::DescribedFamily(families, weight, italic);
          ASSERT_EQ(Drawn(described, weight, italic, size, Sample),
                    Drawn(families, weight, italic, size, Sample))
              << families << " as " << described << ", weight " << weight
              << (italic ? " italic" : "") << ", " << size << " px";
        }
      }
    }
  }
}

// Naming the found family alone where the list's order matters would change
// the fallback glyphs, and the comparison above sees it.
TEST(FontFamily, TheComparisonSeesAChangedFallback) {
  EXPECT_NE(Drawn("Open Sans", 400, false, 24, "A\u0531\u0562"),
            Drawn("Open Sans,DejaVu Serif", 400, false, 24, "A\u0531\u0562"));
}

}  // namespace
