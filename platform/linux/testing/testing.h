// Test seams of the Linux layer, built as the win32_testing library that
// tests and benchmarks link; the app never includes this file and the
// shipped program never links it. The seams work through the layer's hooks
// (platform/linux/hooks.h).
//
// Implements: the headless backend switch, a fake clock, zone-list and locale
// overrides, input injection, running the loop until idle or over a span of
// fake time, the last frame's pixels and a PNG writer, a message-box policy,
// recorded beeps, the live GDI object count, a draw log and a check of
// partial replays against full ones.
// Limits: single-threaded like the layer itself; call everything on the
// thread that created the windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/win32_api.h"

namespace win32_testing {

// ---- Backend -----------------------------------------------------------------
// Selects the headless backend (no display). Call before the first window
// is created; the shipped program has no other way to it.
void UseHeadless();
bool IsHeadless();
// Draws headless windows at this many device pixels per logical pixel (1 to
// 4, a fraction or not), as on a high-density desktop: frames are that much
// larger (round(size * scale)), input and everything the app sees stay
// logical. Call before the first window; ResetLayer sets it back to 1.
void SetHeadlessScale(double scale);
inline void SetHeadlessScale(int scale) { SetHeadlessScale(double(scale)); }
// The headless screen's work area in logical pixels, as a desktop with
// panels, or a small screen, gives it; an empty rectangle is the whole
// 3840 x 2160 screen (ResetLayer sets that back).
void SetHeadlessWorkArea(RECT area);

// ---- Fake clock ----------------------------------------------------------------
// From this call on, GetSystemTime, GetLocalTime and GetTickCount64 read the
// fake clock and timers fire on fake time. utcMs is milliseconds since
// 1970-01-01T00:00:00Z; localZone is an IANA zone name ("Europe/Berlin").
void UseFakeClock(int64_t utcMs, const char* localZone, uint64_t tickMs);
void UseRealClock();
bool IsFakeClock();
void SetFakeUtc(int64_t utcMs);     // jumps the wall clock only
void SetFakeTick(uint64_t tickMs);  // jumps the tick counter only
void SetFakeLocalZone(const char* localZone);
void AdvanceFakeTime(int64_t ms);  // moves wall clock and tick counter together
int64_t FakeUtc();
uint64_t FakeTick();
// Milliseconds since the epoch of a UTC civil time, for building instants.
int64_t UtcMs(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
              int millisecond = 0);

// ---- Zone list and locale ------------------------------------------------------------
// Replaces the enumerated zone list with these Windows key names (each still
// mapped to its IANA zone for conversion; an unknown key is listed with the
// bias and names left zero).
void OverrideZoneList(const std::vector<std::wstring>& keyNames);
void ClearZoneListOverride();
// Forces the locale that GetDateFormatW(LOCALE_USER_DEFAULT) uses ("de_DE").
void OverrideLocale(const char* locale);
void ClearLocaleOverride();

// ---- Input injection (client coordinates; queued as input, like real events) ----
void InjectClick(HWND window, int x, int y);
void InjectWheel(HWND window, int delta, int x = 10, int y = 10);
void InjectKey(HWND window, int virtualKey);
void InjectResize(HWND window, int clientWidth, int clientHeight);
void InjectMinimize(HWND window);
void InjectRestore(HWND window);
void InjectClose(HWND window);

// ---- Running the loop ----------------------------------------------------------------
// Dispatches everything pending (sent, posted, input, paint and due timers)
// without moving the clock. Returns the number of messages dispatched.
int RunUntilIdle();
// Moves the fake clock forward by ms, dispatching every timer at its due time
// and everything else as it becomes pending.
void RunFor(int64_t ms);
// Called by GetMessageW on the headless backend when it would otherwise wait:
// a test can inject input or a close there. Pass nullptr to remove.
void SetIdleHook(std::function<void()> hook);

// ---- Frames ------------------------------------------------------------------------
struct Frame {
  int width = 0;
  int height = 0;
  int stride = 0;                    // in bytes
  const uint32_t* pixels = nullptr;  // 0x00RRGGBB per pixel
};
Frame LastFrame(HWND window);                 // what the window last showed
COLORREF PixelAt(HWND window, int x, int y);  // as a COLORREF (0x00BBGGRR)
bool WritePng(HWND window, const char* path);
int PaintCount(HWND window);  // WM_PAINT messages delivered so far

// ---- Window state ------------------------------------------------------------------
struct WindowInfo {
  bool visible = false;
  bool minimized = false;
  bool topmost = false;
  bool enabled = false;
  RECT outer{};         // screen rectangle of the outer window
  RECT client{};        // as GetClientRect gives it
  int activations = 0;  // times the layer activated the window
  int moves = 0;        // position changes
  int resizes = 0;      // size changes
};
WindowInfo Inspect(HWND window);

// ---- Message boxes -------------------------------------------------------------------
struct MessageBoxRecord {
  HWND owner = nullptr;
  std::wstring caption;
  std::wstring text;
  UINT type = 0;
  int ticksInside = 0;  // WM_TIMER messages the owner received while it was open
  int depth = 0;        // 1 for a box opened from the main loop, 2 inside another box
};
// Headless boxes stay open until the owner has received this many WM_TIMER
// messages (fake time runs on inside the box), then close with IDOK.
void SetMessageBoxPolicy(int ticksOpen);
const std::vector<MessageBoxRecord>& MessageBoxes();
void ClearMessageBoxes();
int OpenMessageBoxes();

// ---- Beeps ---------------------------------------------------------------------------
const std::vector<UINT>& Beeps();
void ClearBeeps();

// ---- GDI -------------------------------------------------------------------------------
int LiveGdiObjects();  // brushes, pens, fonts, bitmaps and memory DCs alive now

// ---- Draw log ----------------------------------------------------------------------------
enum class DrawKind { Fill, RoundRect, Ellipse, Line, Text, Blit };
struct DrawOp {
  DrawKind kind = DrawKind::Fill;
  RECT rect{};          // Line: {x0, y0, x1, y1}; Blit: destination
  int cornerWidth = 0;  // RoundRect
  int cornerHeight = 0;
  bool filled = false;    // a non-null brush was used
  COLORREF fill = 0;      // brush colour
  bool outlined = false;  // a non-null pen was used
  COLORREF pen = 0;
  int penWidth = 0;
  std::wstring text;  // Text
  int fontSize = 0;   // em height in pixels
  int fontWeight = 0;
  COLORREF textColor = 0;
  UINT format = 0;  // DrawTextW flags as passed
  HDC dc = nullptr;
};
void StartDrawLog();                // clears and starts recording
std::vector<DrawOp> TakeDrawLog();  // returns what was recorded and clears
void StopDrawLog();

// ---- Replay check ------------------------------------------------------------------------
// While on, every copy of a recorded bitmap onto a window's retained picture
// is also replayed in full on the side, cold (no layout, glyph mask or
// figure plan kept from before, no mask made from another) and with every
// entry drawn whole, no shortcut taken, and compared with the picture,
// pixel for pixel.
struct ReplayCheck {
  uint64_t frames = 0;      // copies checked
  uint64_t partial = 0;     // of them, replayed only in part
  uint64_t mismatches = 0;  // frames whose picture differed from the full replay
  std::string first;        // the first differing pixel, readable
};
void StartReplayCheck();
ReplayCheck ReplayCheckResult();
void StopReplayCheck();

// ---- Reset ---------------------------------------------------------------------------------
// Destroys every window and class and restores every seam to its default, so
// one test process can run many independent cases.
void ResetLayer();

}  // namespace win32_testing
