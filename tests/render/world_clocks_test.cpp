// The world clocks grid through the draw log: card positions, labels, the
// time and date line of each zone, and cards whose zone is missing.
#include "pages/world_clocks.h"

#include "support/app_harness.h"
#include "time/zone_table.h"

namespace {

using namespace harness;

// Paints the world clocks page into a canvas, cuts the flat draw log into one group per card, and
// checks each card against the zone row with the same index. The keys here stand in for the
// system's zone list, and a test that needs real zones overrides that list before calling
// ResolveZones. The UTC card works without a key, so it serves as the reference in tests that
// resolve nothing.
const std::vector<std::wstring> AllZoneKeys = {
    L"Eastern Standard Time",   L"Pacific Standard Time",    L"GMT Standard Time",
    L"Romance Standard Time",   L"W. Europe Standard Time",  L"Tokyo Standard Time",
    L"Singapore Standard Time", L"AUS Eastern Standard Time"};

// One card as drawn: its panel and its labels.
struct Card {
  wt::DrawOp panel;
  std::vector<wt::DrawOp> labels;
};

// Relies on each card drawing its panel before its labels: a rounded rectangle opens a new card,
// and whatever follows joins the latest one. Operations logged before the first panel are dropped.
std::vector<Card> SplitCards(const std::vector<wt::DrawOp>& log) {
  std::vector<Card> cards;
  for (const wt::DrawOp& op : log) {
    if (op.kind == wt::DrawKind::RoundRect) {
      cards.push_back({op, {}});
    } else if (!cards.empty()) {
      cards.back().labels.push_back(op);
    }
  }
  return cards;
}

class WorldClocksTest : public AppTest {
 protected:
  // Returns copies of the logged operations, so the cards stay usable after the canvas is gone.
  // Within this fixture it hides the harness function of the same name.
  std::vector<Card> Paint(int W, int H) {
    Canvas canvas(W + 272, H + 152);
    wt::StartDrawLog();
    PaintPage(canvas.dc, Page::WorldClocks, W, H);
    return SplitCards(wt::TakeDrawLog());
  }
  // Time text and date line of one card (both empty when it shows the notice).
  std::pair<std::wstring, std::wstring> Shown(const Card& card) {
    // City, country, time and date line make four labels. A card with the notice has three,
    // because the notice replaces the last two.
    if (card.labels.size() != 4) return {};
    return {card.labels[2].text, card.labels[3].text};
  }
};

TEST_F(WorldClocksTest, NineCardsOnTheGrid) {
  struct Case {
    int W, H;
    // Two gaps of 16 come off each side before dividing by three: (762 - 32) / 3 = 243 and (559 -
    // 32) / 3 = 175. The height stops at 206, which 659 would exceed with 209. The time size
    // matches a sixth of the card width held between 33 and 52, so 296 gives 49.
    int cardWidth, cardHeight, timeSize;
  } cases[] = {
      {762, 559, 243, 175, 40},   // minimum window
      {922, 659, 296, 206, 49},   // start size
      {1648, 928, 538, 206, 52},  // large: the time size stops at 52
      {300, 400, 89, 122, 33},    // narrow: the time size stops at 33
  };
  // Only the UTC row is available before the zones are resolved.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
    // Emptied so that the check after the cards proves this page registers no region of its own.
    gRender.hitRegions.clear();
    std::vector<Card> cards = Paint(c.W, c.H);
    ASSERT_EQ(cards.size(), 9u);
    for (int i = 0; i < 9; ++i) {
      SCOPED_TRACE(i);
      const ZoneEntry& row = gApp.zones.rows[i];
      // Cards fill the grid row by row. At 922 x 659, card 5 is in column 2 of row 1, at left 245
      // + 2 * 312 = 869 and top 125 + 222 = 347.
      int left = 245 + (i % 3) * (c.cardWidth + 16);
      int top = 125 + (i / 3) * (c.cardHeight + 16);
      int right = left + c.cardWidth;
      int bottom = top + c.cardHeight;
      std::vector<wt::DrawOp> expected = {
          Panel({left, top, right, bottom}, ColorCard, ColorBorder, 18),
          Label(row.city, {left + 19, top + 15, right - 15, top + 41}, 13, 700, ColorAccentBright,
                TextLeft),
          Label(row.country, {left + 19, top + 38, right - 15, top + 63}, 12, 400, ColorTextMuted,
                TextLeft)};
      if (i == UtcZoneRow) {
        expected.push_back(Label(L"10:20", {left + 19, top + 78, right - 11, top + 140}, c.timeSize,
                                 700, ColorTextPrimary, TextLeft));
        // This line is placed from the card's bottom edge, so it moves with the card height while
        // the time above it stays at a fixed distance from the top.
        expected.push_back(
            Label(L"Wed, Jul 15  AM",
                  {left + 19, top + c.cardHeight - 51, right - 15, top + c.cardHeight - 21}, 15,
                  400, ColorTextMuted, TextLeft));
      } else {
        expected.push_back(Label(L"ZONE UNAVAILABLE", {left + 19, top + 85, right - 19, top + 131},
                                 19, 700, ColorTextMuted, TextLeft));
      }
      std::vector<wt::DrawOp> drawn = {cards[i].panel};
      Append(drawn, cards[i].labels);
      EXPECT_EQ(drawn.size(), expected.size());
      ExpectOpsAt(drawn, 0, expected);
    }
    EXPECT_TRUE(gRender.hitRegions.empty());
  }
  // For H of 650 and more the grid ends at y 775.
  std::vector<Card> cards = Paint(922, 650);
  EXPECT_EQ(cards[8].panel.rect.bottom, 775);
}

TEST_F(WorldClocksTest, ClockFormatOfTheTimeAndTheDateLine) {
  struct Case {
    int h, m;
    bool use24Hour;
    const wchar_t* time;
    // With the 24-hour clock the AM/PM part is empty, but the two spaces before it are still
    // drawn.
    const wchar_t* line;
  } cases[] = {
      {0, 30, false, L"12:30", L"Wed, Jul 15  AM"},  {12, 5, false, L"12:05", L"Wed, Jul 15  PM"},
      {17, 45, false, L"05:45", L"Wed, Jul 15  PM"}, {0, 30, true, L"00:30", L"Wed, Jul 15  "},
      {12, 5, true, L"12:05", L"Wed, Jul 15  "},     {17, 45, true, L"17:45", L"Wed, Jul 15  "},
  };
  for (const Case& c : cases) {
    // Narrows the time text for the trace message; the range is valid because every time in the
    // table has exactly five characters.
    SCOPED_TRACE(std::string(c.time, c.time + 5) + (c.use24Hour ? " 24h" : " 12h"));
    wt::SetFakeUtc(wt::UtcMs(2026, 7, 15, c.h, c.m, 42));
    gApp.use24Hour = c.use24Hour;
    std::vector<Card> cards = Paint(922, 659);
    ASSERT_EQ(cards.size(), 9u);
    auto [time, line] = Shown(cards[UtcZoneRow]);
    EXPECT_EQ(time, c.time);
    EXPECT_EQ(line, c.line);
  }
}

TEST_F(WorldClocksTest, ZonesShowTheirOffsetForTheDate) {
  struct Case {
    const char* name;
    int month, day, hour;
    int row;
    const wchar_t* zoneTime;
    const wchar_t* utcTime;
  } cases[] = {
      {"London in summer", 7, 15, 12, 2, L"13:00", L"12:00"},
      {"London in winter", 1, 15, 12, 2, L"12:00", L"12:00"},
      {"Sydney in its summer", 1, 15, 1, 7, L"12:00", L"01:00"},
      {"Tokyo", 7, 15, 12, 5, L"21:00", L"12:00"},
  };
  wt::OverrideZoneList(AllZoneKeys);
  // Resolving reads the zone list, so the override has to be in place first.
  ResolveZones(gApp.zones);
  gApp.use24Hour = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The zones were resolved once, before the loop, and only the date changes here. London must
    // still switch between one hour ahead in July and none in January, so the offset has to come
    // from the date being painted.
    wt::SetFakeUtc(wt::UtcMs(2026, c.month, c.day, c.hour, 0, 0));
    std::vector<Card> cards = Paint(922, 659);
    ASSERT_EQ(cards.size(), 9u);
    EXPECT_EQ(Shown(cards[c.row]).first, c.zoneTime);
    EXPECT_EQ(Shown(cards[UtcZoneRow]).first, c.utcTime);
  }
}

TEST_F(WorldClocksTest, MissingZoneShowsTheNoticeOnlyOnItsCard) {
  std::vector<std::wstring> keys = AllZoneKeys;
  // Sydney's key is the last in the list, so dropping it affects card 7 and no other.
  keys.pop_back();  // no "AUS Eastern Standard Time"
  wt::OverrideZoneList(keys);
  ResolveZones(gApp.zones);
  std::vector<Card> cards = Paint(922, 659);
  ASSERT_EQ(cards.size(), 9u);
  const Card& sydney = cards[7];
  ASSERT_EQ(sydney.labels.size(), 3u);
  EXPECT_EQ(sydney.labels[0].text, L"SYDNEY");
  EXPECT_EQ(sydney.labels[1].text, L"Australia");
  EXPECT_EQ(sydney.labels[2].text, L"ZONE UNAVAILABLE");
  for (int i = 0; i < 9; ++i) {
    if (i != 7) {
      EXPECT_EQ(cards[i].labels.size(), 4u) << "card " << i;
    }
  }
}

}  // namespace
