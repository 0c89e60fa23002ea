// The analog clock face through the draw log: discs, ticks, hand tips.
#include "render/analog_clock.h"

#include <cmath>

#include "support/app_harness.h"

namespace {

using namespace harness;

// The middle of the 800 by 600 canvas, which leaves room for the whole dial at the radii used
// here.
constexpr int Cx = 400;
constexpr int Cy = 300;

// The date is fixed, and 15 July 2026 is a Wednesday, matching day of week 3. Tests vary just the
// time of day, apart from the one that overwrites the date fields.
SYSTEMTIME TimeOfDay(int h, int m, int s, int ms = 0) {
  SYSTEMTIME t = {};
  t.wYear = 2026;
  t.wMonth = 7;
  t.wDay = 15;
  t.wDayOfWeek = 3;
  t.wHour = static_cast<WORD>(h);
  t.wMinute = static_cast<WORD>(m);
  t.wSecond = static_cast<WORD>(s);
  t.wMilliseconds = static_cast<WORD>(ms);
  return t;
}

class AnalogClockTest : public AppTest {
 protected:
  // Logging starts after the canvas exists and ends right after the call, so the returned log
  // holds the clock's own drawing. Tests then address operations by their index in it.
  std::vector<wt::DrawOp> Draw(int radius, const SYSTEMTIME& time) {
    Canvas canvas(800, 600);
    wt::StartDrawLog();
    DrawAnalogClock(canvas.dc, Cx, Cy, radius, time);
    return wt::TakeDrawLog();
  }
};

// Drawing order: 5 discs, 60 ticks, hour, minute, second hand, 2 cap discs.
constexpr size_t FirstTick = 5;
// These indices follow from the drawing order: 5 discs and 60 ticks take 0 to 64. Adding or moving
// an operation in DrawAnalogClock shifts them and the total of 70.
constexpr size_t HourHand = 65;
constexpr size_t MinuteHand = 66;
constexpr size_t SecondHand = 67;

TEST_F(AnalogClockTest, DiscsAndCapInOrderAndColour) {
  // The disc radii are offsets from the dial radius of 137: 9 and 6 outside it, the dial itself,
  // then 16 and 19 inside. Larger discs must come first, or they would cover the smaller ones.
  std::vector<wt::DrawOp> log = Draw(137, TimeOfDay(10, 10, 30));
  ASSERT_EQ(log.size(), 70u);
  ExpectOpsAt(log, 0,
              {Disc(Cx, Cy, 146, ColorBorder), Disc(Cx, Cy, 143, ColorCard),
               Disc(Cx, Cy, 137, ColorAppBackground), Disc(Cx, Cy, 121, ColorCard),
               Disc(Cx, Cy, 118, ColorAppBackground)});
  // The cap follows the second hand at index 67, so it covers the point where the hands cross.
  ExpectOpsAt(log, 68, {Disc(Cx, Cy, 7, ColorAccentBright), Disc(Cx, Cy, 3, ColorTextPrimary)});
}

TEST_F(AnalogClockTest, TicksHaveTheirPensAndEndPoints) {
  const int R = 137;
  std::vector<wt::DrawOp> log = Draw(R, TimeOfDay(0, 0, 0));
  ASSERT_EQ(log.size(), 70u);
  for (int i = 0; i < 60; ++i) {
    const wt::DrawOp& op = log[FirstTick + i];
    // Every fifth tick is an hour mark, longer and thicker than the rest.
    bool major = i % 5 == 0;
    EXPECT_EQ(op.kind, wt::DrawKind::Line) << i;
    EXPECT_EQ(op.penWidth, major ? 3 : 1) << i;
    EXPECT_EQ(op.pen, major ? ColorAccentBright : ColorBorder) << i;
    // Lengths 17 and 8, both ending 10 pixels inside the dial (within a pixel of truncation).
    double inner = std::hypot(op.rect.left - Cx, op.rect.top - Cy);
    double outer = std::hypot(op.rect.right - Cx, op.rect.bottom - Cy);
    EXPECT_NEAR(inner, major ? R - 27 : R - 18, 1.5) << i;
    EXPECT_NEAR(outer, R - 10, 1.5) << i;
  }
  // The quarter ticks lie exactly on the axes; tick 0 is at 12 o'clock.
  struct Quarter {
    int tick;
    RECT line;
  } quarters[] = {
      {0, {Cx, Cy - 110, Cx, Cy - 127}},
      {15, {Cx + 110, Cy, Cx + 127, Cy}},
      {30, {Cx, Cy + 110, Cx, Cy + 127}},
      {45, {Cx - 110, Cy, Cx - 127, Cy}},
  };
  // Here the match is exact. With R = 137 the ends lie at 137 - 27 = 110 and 137 - 10 = 127, so
  // tick 15 runs from x 510 to 527.
  for (const Quarter& q : quarters) {
    EXPECT_TRUE(SameRect(log[FirstTick + q.tick].rect, q.line))
        << Describe(log[FirstTick + q.tick]);
  }
}

TEST_F(AnalogClockTest, HandTipsForStraightPositions) {
  // Hand lengths follow the radius: the hour hand is 65 at radius 137 and 55 at 115. The tail of
  // the second hand stays at 16 for both. Midnight and noon must look the same, and 15:00 puts the
  // hour hand at 3 o'clock.
  struct Case {
    const char* name;
    int radius;
    SYSTEMTIME time;
    POINT hour, minute, second, tail;
  } cases[] = {
      {"midnight R 137",
       137,
       TimeOfDay(0, 0, 0),
       {Cx, Cy - 65},
       {Cx, Cy - 95},
       {Cx, Cy - 104},
       {Cx, Cy + 16}},
      {"noon R 137",
       137,
       TimeOfDay(12, 0, 0),
       {Cx, Cy - 65},
       {Cx, Cy - 95},
       {Cx, Cy - 104},
       {Cx, Cy + 16}},
      {"midnight R 115",
       115,
       TimeOfDay(0, 0, 0),
       {Cx, Cy - 55},
       {Cx, Cy - 80},
       {Cx, Cy - 87},
       {Cx, Cy + 16}},
      {"15:00 R 137",
       137,
       TimeOfDay(15, 0, 0),
       {Cx + 65, Cy},
       {Cx, Cy - 95},
       {Cx, Cy - 104},
       {Cx, Cy + 16}},
      {"21:00 R 137",
       137,
       TimeOfDay(21, 0, 0),
       {Cx - 65, Cy},
       {Cx, Cy - 95},
       {Cx, Cy - 104},
       {Cx, Cy + 16}},
      {"06:00 R 115",
       115,
       TimeOfDay(6, 0, 0),
       {Cx, Cy + 55},
       {Cx, Cy - 80},
       {Cx, Cy - 87},
       {Cx, Cy + 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<wt::DrawOp> log = Draw(c.radius, c.time);
    ASSERT_EQ(log.size(), 70u);
    // The hour and minute hands start at the centre, but the second hand starts at its tail on the
    // opposite side and passes through the centre.
    ExpectOpsAt(log, HourHand,
                {Line(Cx, Cy, c.hour.x, c.hour.y, ColorTextPrimary, 7),
                 Line(Cx, Cy, c.minute.x, c.minute.y, ColorTextPrimary, 4),
                 Line(c.tail.x, c.tail.y, c.second.x, c.second.y, ColorAccentBright, 2)});
  }
}

// Clockwise angle from 12 o'clock, in minute ticks (0 to 60), of a line's end.
double TickPosition(const wt::DrawOp& op) {
  // Screen y grows downwards, so it is negated. Passing x first makes 0 point to 12 o'clock and
  // the angle grow clockwise. An end straight right gives 15; one straight left gives a negative
  // angle, which the next line turns into 45.
  double a = std::atan2(op.rect.right - Cx, -(op.rect.bottom - Cy));
  if (a < 0) a += 2 * 3.141592653589793;
  return a / (2 * 3.141592653589793) * 60.0;
}

TEST_F(AnalogClockTest, HandsStandHalfwayBetweenTicks) {
  // The hour hand stands at 10 * 5 + 30.5 / 12, about 52.5. Its tip is closest to the centre,
  // where one pixel turns the angle most, so it gets the widest tolerance.
  std::vector<wt::DrawOp> log = Draw(137, TimeOfDay(10, 30, 30));
  EXPECT_NEAR(TickPosition(log[HourHand]), 52.5, 0.5);    // between the 10 and 11 marks
  EXPECT_NEAR(TickPosition(log[MinuteHand]), 30.5, 0.3);  // between ticks 30 and 31
  EXPECT_NEAR(TickPosition(log[SecondHand]), 30.0, 0.3);

  // Milliseconds count too: 30.5 seconds puts the second hand at 30.5 and the minute hand at 12 +
  // 30.5 / 60, about 12.5.
  log = Draw(137, TimeOfDay(7, 12, 30, 500));
  EXPECT_NEAR(TickPosition(log[SecondHand]), 30.5, 0.3);
  EXPECT_NEAR(TickPosition(log[MinuteHand]), 12.5, 0.3);  // the seconds move the minute hand
}

TEST_F(AnalogClockTest, DateFieldsChangeNothing) {
  SYSTEMTIME a = TimeOfDay(9, 41, 7, 250);
  SYSTEMTIME b = a;
  b.wYear = 1999;
  b.wMonth = 2;
  b.wDay = 28;
  b.wDayOfWeek = 0;
  std::vector<wt::DrawOp> first = Draw(126, a);
  std::vector<wt::DrawOp> second = Draw(126, b);
  ExpectOpsAt(second, 0, first);
  // Needed besides the comparison above, which would not notice extra operations at the end of the
  // second log.
  EXPECT_EQ(first.size(), second.size());
}

TEST_F(AnalogClockTest, NoGdiObjectOutlivesTheCall) {
  Canvas canvas(800, 600);
  // Counted after the canvas is made, so that the canvas's own objects are part of the baseline.
  int before = wt::LiveGdiObjects();
  DrawAnalogClock(canvas.dc, Cx, Cy, 120, TimeOfDay(4, 20, 59, 999));
  EXPECT_EQ(wt::LiveGdiObjects(), before);
  EXPECT_EQ(KitObjectsAlive(), 0);
}

}  // namespace
