/*
 * Paints a grid of clock cards, one per row of the zone table, from the current system time.
 * PaintWorldClocks sizes the grid and calls PaintCard for each row; a card whose zone is available
 * gets its time from ZoneTime and passes it to PaintZoneTime, while the others show a notice
 * instead. Nothing is kept between paints, and the zone table is only read.
 */
#include "pages/world_clocks.h"

#include <algorithm>
#include <cstdint>

#include "render/kit.h"
#include "time/clock_format.h"
#include "time/zone_table.h"

namespace {

// The time in a card's place, read afresh for each card.
SYSTEMTIME ZoneTime(const ZoneTable& zones, int32_t row) {
  SYSTEMTIME utc = {};
  GetSystemTime(&utc);
  SYSTEMTIME zone = utc;
  // A conversion that fails without writing leaves the UTC copy in place.
  if (row != UtcZoneRow) ConvertToZoneTime(zones.convertEx, zones.rows[row].zoneInfo, utc, &zone);
  return zone;
}

void PaintZoneTime(HDC dc, const RECT& card, SYSTEMTIME zone, int32_t timeSize, bool use24Hour) {
  WCHAR time[64] = {};
  FormatText(time, L"%02d:%02u", DisplayHour(zone.wHour, use24Hour), zone.wMinute);
  DrawLabel(dc, time, {card.left + 19, card.top + 78, card.right - 11, card.top + 140}, timeSize,
            700, ColorTextPrimary, TextLeft);

  WCHAR shortDate[80] = {};
  // Formatted from the zone's own time, so a card can show the day before or after the local date.
  FormatLocalDate(shortDate, zone, L"ddd, MMM d");
  WCHAR line[110] = {};
  FormatText(line, L"%ls  %ls", shortDate, DayHalf(zone.wHour, use24Hour));
  int32_t height = card.bottom - card.top;
  // Placed from the card's bottom edge, so the date line moves with the card height while the time
  // keeps its distance from the top.
  DrawLabel(dc, line,
            {card.left + 19, card.top + height - 51, card.right - 15, card.top + height - 21}, 15,
            400, ColorTextMuted, TextLeft);
}

void PaintCard(HDC dc, const RECT& card, const ZoneTable& zones, int32_t row, int32_t timeSize,
               bool use24Hour) {
  const ZoneEntry& entry = zones.rows[row];
  FillRoundPanel(dc, card, ColorCard, ColorBorder, 18);
  DrawLabel(dc, entry.city, {card.left + 19, card.top + 15, card.right - 15, card.top + 41}, 13,
            700, ColorAccentBright, TextLeft);
  DrawLabel(dc, entry.country, {card.left + 19, card.top + 38, card.right - 15, card.top + 63}, 12,
            400, ColorTextMuted, TextLeft);
  // Checked before ZoneTime, whose fallback would otherwise show plain UTC under this city's name.
  if (entry.available) {
    PaintZoneTime(dc, card, ZoneTime(zones, row), timeSize, use24Hour);
  } else {
    DrawLabel(dc, L"ZONE UNAVAILABLE",
              {card.left + 19, card.top + 85, card.right - 19, card.top + 131}, 19, 700,
              ColorTextMuted, TextLeft);
  }
}

}  // namespace

void PaintWorldClocks(HDC dc, int W, int H, const ZoneTable& zones, bool use24Hour) {
  int32_t cardWidth = (W - 32) / 3;
  // Three rows and two gaps of 16 share the height, up to a cap: H = 700 would give 222 and is
  // held at 206.
  int32_t cardHeight = std::min((H - 32) / 3, 206);
  int32_t timeSize = std::clamp(cardWidth / 6, 33, 52);
  for (int32_t i = 0; i < ZoneCount; ++i) {
    // The remainder picks the column and the quotient the row: index 5 lands in the third column
    // of the second row.
    int32_t left = 245 + (i % 3) * (cardWidth + 16);
    int32_t top = 125 + (i / 3) * (cardHeight + 16);
    PaintCard(dc, {left, top, left + cardWidth, top + cardHeight}, zones, i, timeSize, use24Hour);
  }
}
