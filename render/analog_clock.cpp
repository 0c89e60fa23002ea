/*
 * Draws an analog clock face from filled circles and straight lines. DrawAnalogClock paints the
 * dial, then the ticks, then the hands and the centre cap, and this order matters because each
 * layer covers part of the one below. Angles are in radians with zero at three o'clock, growing
 * clockwise because y points down, so subtracting HalfPi puts zero time at the top.
 */
#include "render/analog_clock.h"

#include <cmath>

#include "render/kit.h"

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double HalfPi = 1.5707963267948966;

// A point d pixels out from the centre along theta; each offset truncates toward zero.
POINT Along(int32_t cx, int32_t cy, double d, double theta) {
  return {cx + static_cast<int32_t>(d * std::cos(theta)),
          cy + static_cast<int32_t>(d * std::sin(theta))};
}

// A hand's tip: the trigonometric value times R, then times the length factor.
POINT HandTip(int32_t cx, int32_t cy, int32_t radius, double theta, double factor) {
  double r = radius;
  return {cx + static_cast<int32_t>((std::cos(theta) * r) * factor),
          cy + static_cast<int32_t>((std::sin(theta) * r) * factor)};
}

// Rings come from overpainting, largest disc first: with radius 100 the discs are 109, 106, 100,
// 84 and 81, which leaves a card-coloured ring 3 pixels wide inside the face.
void DrawDial(HDC dc, int32_t cx, int32_t cy, int32_t radius) {
  FillCircle(dc, cx, cy, radius + 9, ColorBorder);
  FillCircle(dc, cx, cy, radius + 6, ColorCard);
  FillCircle(dc, cx, cy, radius, ColorAppBackground);
  FillCircle(dc, cx, cy, radius - 16, ColorCard);
  FillCircle(dc, cx, cy, radius - 19, ColorAppBackground);
}

void DrawTicks(HDC dc, int32_t cx, int32_t cy, int32_t radius) {
  for (int32_t i = 0; i < 60; ++i) {
    bool major = i % 5 == 0;
    // Tick 15 gives 2 * 0.25 * Pi - HalfPi = 0, the three o'clock position.
    double theta = (2.0 * (i / 60.0)) * Pi - HalfPi;
    POINT inner = Along(cx, cy, radius - (major ? 27 : 18), theta);
    POINT outer = Along(cx, cy, radius - 10, theta);
    DrawLine(dc, inner.x, inner.y, outer.x, outer.y, major ? 3 : 1,
             major ? ColorAccentBright : ColorBorder);
  }
}

}  // namespace

void DrawAnalogClock(HDC dc, int32_t cx, int32_t cy, int32_t radius, const SYSTEMTIME& time) {
  DrawDial(dc, cx, cy, radius);
  DrawTicks(dc, cx, cy, radius);

  // 15:30 becomes hour 3, and 3.5 twelfths of a turn less a quarter turn is 15 degrees below the
  // horizontal.
  double hour = time.wHour % 12;
  double minute = time.wMinute;
  double second = time.wSecond;
  double hourAngle = ((hour + minute / 60.0) * Pi) / 6.0 - HalfPi;
  double minuteAngle = ((minute + second / 60.0) * Pi) / 30.0 - HalfPi;
  double secondAngle = ((second + time.wMilliseconds / 1000.0) * Pi) / 30.0 - HalfPi;

  POINT hourTip = HandTip(cx, cy, radius, hourAngle, 0.48);
  DrawLine(dc, cx, cy, hourTip.x, hourTip.y, 7, ColorTextPrimary);
  POINT minuteTip = HandTip(cx, cy, radius, minuteAngle, 0.7);
  DrawLine(dc, cx, cy, minuteTip.x, minuteTip.y, 4, ColorTextPrimary);
  // The tail is a fixed 16 pixels behind the centre, whatever the radius.
  POINT tail = {cx - static_cast<int32_t>(16.0 * std::cos(secondAngle)),
                cy - static_cast<int32_t>(16.0 * std::sin(secondAngle))};
  POINT secondTip = HandTip(cx, cy, radius, secondAngle, 0.76);
  DrawLine(dc, tail.x, tail.y, secondTip.x, secondTip.y, 2, ColorAccentBright);

  FillCircle(dc, cx, cy, 7, ColorAccentBright);
  FillCircle(dc, cx, cy, 3, ColorTextPrimary);
}
