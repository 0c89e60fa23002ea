// The window manager's test seams.
//
// Implements: input injection, RunUntilIdle, RunFor, SetIdleHook, LastFrame,
// PixelAt, WritePng, PaintCount, Inspect, the message-box policy and record,
// recorded beeps, and ResetLayer (with w32::ResetUser).
// Limits: RunFor needs the fake clock (without it, it only runs until idle);
// RunUntilIdle stops before a WM_QUIT, which stays for GetMessageW, and after
// a million messages, so a window that never validates cannot hang a test.
#include <cairo.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/linux/hooks.h"
#include "platform/linux/internal.h"
#include "platform/linux/testing/seams_internal.h"
#include "platform/linux/testing/testing.h"
#include "platform/linux/user32/user_internal.h"

using namespace w32;

namespace {

// Gives the backend's own surface, or null for an unknown window or one without a frame. The flush
// finishes pending cairo drawing, which has to happen before the pixel memory is read directly.
// Callers here do not destroy the surface.
cairo_surface_t* FlushedFrame(HWND window) {
  Window* w = PeekWindowRecord(window);
  cairo_surface_t* frame = w ? CurrentBackend().frameOf(*w) : nullptr;
  if (frame) cairo_surface_flush(frame);
  return frame;
}

struct UserSeams {
  std::function<void()> idle;
  int boxPolicy = 0;  // ticks a headless box stays open
  std::vector<win32_testing::MessageBoxRecord> boxes;
  std::vector<size_t> openBoxes;  // indices into boxes, innermost last
  std::vector<UINT> beeps;
};

UserSeams& U() {
  static UserSeams seams;
  return seams;
}

void CallIdle() {
  // Runs a copy, since a hook that calls SetIdleHook would otherwise destroy the function object
  // it is still running in.
  auto hook = U().idle;  // the hook may replace itself
  if (hook) hook();
}

int BoxOpened(HWND owner, const std::wstring& caption, const std::wstring& text, UINT type,
              int depth) {
  // Taken before the record is appended, so size() is the new record's index: with two records
  // already there, the third box stores 2.
  U().openBoxes.push_back(U().boxes.size());
  U().boxes.push_back({owner, caption, text, type, 0, depth});
  return U().boxPolicy;
}

// Boxes must close innermost first, as the last open index is taken to be the one closing.
void BoxClosed(int ticksInside) {
  if (U().openBoxes.empty()) return;
  const size_t index = U().openBoxes.back();
  U().openBoxes.pop_back();
  // An index put out of range by ClearMessageBoxes fails this test, so the tick count of that box
  // is dropped.
  if (index < U().boxes.size()) U().boxes[index].ticksInside = ticksInside;
}

void Beeped(UINT type) { U().beeps.push_back(type); }

void InstallUserHooks() {
  w32::Hooks& h = w32::TestHooks();
  h.messageBoxOpened = BoxOpened;
  h.messageBoxClosed = BoxClosed;
  h.beeped = Beeped;
}

// Installed while the seams library is linked in, so every box and beep is
// recorded from the first one on.
[[maybe_unused]] const bool kInstalled = (InstallUserHooks(), true);

}  // namespace

namespace win32_testing {

// ---- Input -----------------------------------------------------------------------------
void InjectClick(HWND window, int x, int y) {
  PushInputMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PushInputMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void InjectWheel(HWND window, int delta, int x, int y) {
  Window* w = PeekWindowRecord(window);
  // WM_MOUSEWHEEL carries screen coordinates, unlike the button messages, so the client area's
  // origin is added. With outer.left at 100, x = 10 becomes 110 + kFrameLeft.
  const int left = w ? w->outer.left + kFrameLeft : 0, top = w ? w->outer.top + kFrameTop : 0;
  PushInputMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(left + x, top + y));
}

void InjectKey(HWND window, int virtualKey) {
  PushInputMessage(window, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1);
  PushInputMessage(window, WM_KEYUP, static_cast<WPARAM>(virtualKey),
                   static_cast<LPARAM>(0xC0000001));
}

void InjectResize(HWND window, int width, int height) {
  PushInputKind(window, InputKind::Resize, width, height);
}
void InjectMinimize(HWND window) { PushInputKind(window, InputKind::Minimize); }
void InjectRestore(HWND window) { PushInputKind(window, InputKind::Restore); }
void InjectClose(HWND window) { PushInputKind(window, InputKind::Close); }

// ---- Running --------------------------------------------------------------------------------
int RunUntilIdle() {
  int count = 0;
  MSG m;
  while (count < 1000000) {
    const int got = NextMessage(&m, nullptr, 0, 0, false, true);
    // Taking WM_QUIT removed it from the queue, so it is posted again with the same exit code. It
    // is not counted.
    if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));  // left for GetMessageW
    if (got <= 0) break;
    TranslateMessage(&m);
    DispatchMessageW(&m);
    count++;
  }
  return count;
}

void RunFor(int64_t ms) {
  if (!IsFakeClock() || ms < 0) {
    RunUntilIdle();
    return;
  }
  // Fixed before anything runs, so time that a handler moves forward itself counts towards the
  // span.
  const uint64_t end = FakeTick() + static_cast<uint64_t>(ms);
  for (;;) {
    RunUntilIdle();
    // Asked again after each drain, because handlers may have set or killed timers. From tick 1000
    // with ms = 250 and a timer every 100, the clock stops at 1100 and 1200, then ends at 1250. A
    // timer due exactly at the end still fires.
    const auto next = NextTimerDue();
    if (!next || *next > end) break;
    if (*next > FakeTick()) AdvanceFakeTime(static_cast<int64_t>(*next - FakeTick()));
  }
  // The test also guards the unsigned subtraction, which would wrap if handlers had already moved
  // the tick past the end.
  if (FakeTick() < end) AdvanceFakeTime(static_cast<int64_t>(end - FakeTick()));
  RunUntilIdle();
}

void SetIdleHook(std::function<void()> hook) {
  U().idle = std::move(hook);
  TestHooks().idle = U().idle ? CallIdle : nullptr;
}

// ---- Frames ---------------------------------------------------------------------------------
Frame LastFrame(HWND window) {
  Frame frame;
  cairo_surface_t* surface = FlushedFrame(window);
  if (!surface) return frame;
  frame.width = cairo_image_surface_get_width(surface);
  frame.height = cairo_image_surface_get_height(surface);
  frame.stride = cairo_image_surface_get_stride(surface);
  // Points into the surface's memory without a copy, so read it before the window paints again or
  // is destroyed.
  frame.pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
  return frame;
}

// Coordinates are frame pixels, not logical ones: at headless scale 2, logical (10, 10) starts at
// (20, 20). The failure value cannot be mistaken for a colour, as RGB leaves the top byte zero.
COLORREF PixelAt(HWND window, int x, int y) {
  const Frame f = LastFrame(window);
  if (!f.pixels || x < 0 || y < 0 || x >= f.width || y >= f.height) return 0xFFFFFFFF;
  // The stride is in bytes and a pixel takes four: with stride 400, pixel (3, 2) is at index 2 *
  // 100 + 3 = 203.
  const uint32_t p = f.pixels[static_cast<size_t>(y) * (f.stride / 4) + x];
  // Swaps red and blue: 0x00112233 in the frame becomes 0x00332211.
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

bool WritePng(HWND window, const char* path) {
  cairo_surface_t* surface = FlushedFrame(window);
  return surface && path && cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
}

// Zero means either no paint yet or an unknown window.
int PaintCount(HWND window) {
  Window* w = PeekWindowRecord(window);
  return w ? w->paints : 0;
}

WindowInfo Inspect(HWND window) {
  WindowInfo info;
  Window* w = PeekWindowRecord(window);
  if (!w) return info;
  info.visible = w->visible;
  info.minimized = w->minimized;
  info.topmost = w->topmost;
  info.enabled = w->enabled;
  info.outer = w->outer;
  info.client = {0, 0, ClientWidth(*w), ClientHeight(*w)};
  info.activations = w->activations;
  info.moves = w->moves;
  info.resizes = w->resizes;
  return info;
}

// ---- Message boxes and beeps ----------------------------------------------------------------
void SetMessageBoxPolicy(int ticksOpen) { U().boxPolicy = std::max(ticksOpen, 0); }
const std::vector<MessageBoxRecord>& MessageBoxes() { return U().boxes; }
void ClearMessageBoxes() {
  U().boxes.clear();
  // Boxes still open are no longer recorded, but still counted.
  std::fill(U().openBoxes.begin(), U().openBoxes.end(), SIZE_MAX);
}
int OpenMessageBoxes() { return static_cast<int>(U().openBoxes.size()); }
const std::vector<UINT>& Beeps() { return U().beeps; }
void ClearBeeps() { U().beeps.clear(); }

void ResetUserSeams() {
  U() = UserSeams{};
  // InstallUserHooks leaves the idle hook alone, so it is cleared separately.
  TestHooks().idle = nullptr;
  InstallUserHooks();
}

// ---- Reset ----------------------------------------------------------------------------------
void ResetLayer() {
  DestroyAllWindowsAndClasses();
  w32::ResetGdi();
  ResetGdiSeams();
  ResetFakeClock();
  w32::ResetZonesAndLocale();
  ResetZoneAndLocaleSeams();
  w32::ResetUser();
  ResetUserSeams();
  SetHeadlessScale(1);
  SetHeadlessWorkArea({});
}

}  // namespace win32_testing

void w32::ResetUser() {
  DestroyAllWindowsAndClasses();
  // Reset after the windows are gone, so messages queued during their destruction do not reach the
  // next case.
  ResetQueue();
  ResetMessageBoxes();
  SetLastError(0);
}
