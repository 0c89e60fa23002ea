// Window creation, frame metrics, showing, destroying and the topmost band.
#include "layer_fixture.h"
#include "platform/linux/hooks.h"
#include "platform/linux/user32/user_internal.h"

namespace layer_test {
namespace {

using win32_testing::Inspect;

// The rectangle starts at -1 so that a call which wrote nothing cannot pass for the 0 x 0 client
// area of a minimised window.
RECT Client(HWND window) {
  RECT r{-1, -1, -1, -1};
  GetClientRect(window, &r);
  return r;
}

// The handle must already be usable inside the first messages, before CreateWindow has returned it
// to the caller.
TEST_F(Layer, CreationAsksMinMaxThenNcCreateThenCreateWithTheLiveHandle) {
  HWND window = Create();
  ASSERT_NE(window, nullptr);
  // A fatal check, since the lines below index the first three records.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_GETMINMAXINFO));
  EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(seen[2].message, static_cast<UINT>(WM_CREATE));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i].window, window);
    EXPECT_TRUE(seen[i].windowValid);
  }
  EXPECT_FALSE(Inspect(window).visible) << "hidden until ShowWindow";
}

// How far creation got decides the teardown: refused at WM_NCCREATE the window gets WM_NCDESTROY
// alone, refused at WM_CREATE it gets WM_DESTROY first.
TEST_F(Layer, RefusedCreationReturnsNullAndLeavesNoWindow) {
  struct Case {
    const char* name;
    UINT refusedAt;
    LRESULT refusal;
    std::vector<UINT> teardown;  // what the window still receives
  };
  const Case cases[] = {
      {"WM_NCCREATE returns FALSE", WM_NCCREATE, FALSE, {WM_NCDESTROY}},
      {"WM_CREATE returns -1", WM_CREATE, -1, {WM_DESTROY, WM_NCDESTROY}},
  };
  for (const Case& c : cases) {
    seen.clear();
    answer = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (m == c.refusedAt) return c.refusal;
      return std::nullopt;
    };
    EXPECT_EQ(Create(), nullptr) << c.name;
    ASSERT_FALSE(seen.empty());
    // Create returned null, so the handle of the dead window can only be taken from the messages
    // it received.
    EXPECT_FALSE(IsWindow(seen[0].window)) << c.name;
    EXPECT_EQ(Kinds({WM_DESTROY, WM_NCDESTROY}), c.teardown) << c.name;
  }
}

// The frame takes 16 pixels of width and 39 of height. An outer size of 1210 x 850 thus leaves
// 1194 x 811 for the client, and the outer minimum of 1050 x 750 leaves 1034 x 711.
TEST_F(Layer, OuterSizeIsClientPlusTheFrameAndResizesKeepTheMinimum) {
  struct Case {
    const char* name;
    int askWidth, askHeight;  // client size asked for by a resize
    LONG width, height;       // client size that results
  };
  // The huge request ends at the largest outer size, the 3840 x 2160 screen plus 32 and 78, less
  // the frame: a client area of 3856 x 2199.
  const Case cases[] = {
      {"larger", 1300, 900, 1300, 900},
      {"below the minimum", 500, 300, 1034, 711},
      {"one pixel under", 1033, 711, 1034, 711},
      {"negative", -50, -1, 1034, 711},
      {"huge", 2000000000, 2000000000, 3840 + 32 - 16, 2160 + 78 - 39},
  };
  HWND window = Shown();
  RECT outer;
  ASSERT_TRUE(GetWindowRect(window, &outer));
  EXPECT_EQ(outer.right - outer.left, 1210);
  EXPECT_EQ(outer.bottom - outer.top, 850);
  EXPECT_EQ(Client(window).right, 1194);
  EXPECT_EQ(Client(window).bottom, 811);
  // All cases run on the same window, each from the size the last one left. Three in a row end at
  // 1034 x 711, and each must still send one WM_SIZE and paint once, although the size no longer
  // changes.
  for (const Case& c : cases) {
    seen.clear();
    win32_testing::InjectResize(window, c.askWidth, c.askHeight);
    win32_testing::RunUntilIdle();
    EXPECT_EQ(Client(window).right, c.width) << c.name;
    EXPECT_EQ(Client(window).bottom, c.height) << c.name;
    ASSERT_EQ(CountOf(WM_SIZE), 1) << c.name;
    for (const Seen& s : seen) {
      if (s.message != WM_SIZE) continue;
      // WM_SIZE packs the client width into the low 16 bits of lParam and the height into the high
      // 16.
      EXPECT_EQ(LOWORD(s.lParam), c.width) << c.name;
      EXPECT_EQ(HIWORD(s.lParam), c.height) << c.name;
    }
    EXPECT_EQ(CountOf(WM_PAINT), 1) << c.name << ": a resize repaints";
    EXPECT_EQ(win32_testing::LastFrame(window).width, c.width) << c.name;
  }
}

// The screen can grow while the window is open (a monitor plugged in, a new
// mode): a resize asks for the limits again, as Windows does, and they
// follow the screen of the moment.
POINT gScreen{};
// The backend's slot is a plain function pointer and can carry no state, so the size travels
// through a global that the test changes while the window is open.
POINT TheScreen() { return gScreen; }

TEST_F(Layer, EachResizeAsksForTheLimitsAgainWithTheScreenAsItIsNow) {
  // A copy of the headless backend with one slot replaced, so the shared one stays untouched. It
  // is static because the hooks keep only its address.
  static w32::Backend screen = w32::HeadlessBackend();
  screen.screen = TheScreen;
  gScreen = {1920, 1080};
  // Set before the window is created, so that the very first question about limits already sees
  // the 1920 x 1080 screen.
  w32::TestHooks().backend = &screen;
  std::vector<POINT> maxima;
  answer = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m != WM_GETMINMAXINFO) return std::nullopt;
    auto* info = reinterpret_cast<MINMAXINFO*>(l);
    // The proposed maximum is recorded before the answer is given; only the minimum is changed, so
    // the maximum in force remains the layer's own.
    maxima.push_back(info->ptMaxTrackSize);
    info->ptMinTrackSize = {1050, 750};
    return 0;
  };
  HWND window = Shown();
  win32_testing::InjectResize(window, 2800, 1800);
  win32_testing::RunUntilIdle();
  // 2800 was asked for, but the limit is 1920 + 32 outside, less 16 of frame: 1936.
  EXPECT_EQ(Client(window).right, 1920 + 32 - 16) << "held to the screen it opened on";
  // With the larger screen the client may reach 3016 x 2039, so the same request for 2800 x 1800
  // now goes through whole.
  gScreen = {3000, 2000};
  win32_testing::InjectResize(window, 2800, 1800);
  win32_testing::RunUntilIdle();
  EXPECT_EQ(Client(window).right, 2800);
  EXPECT_EQ(Client(window).bottom, 1800);
  ASSERT_EQ(maxima.size(), 3u) << "at creation and at each resize";
  EXPECT_EQ(maxima.back().x, 3000 + 32);
  EXPECT_EQ(maxima.back().y, 2000 + 78);
  // The window goes first, while the backend it was created with is still in place; only then is
  // the headless one put back for the tests that follow.
  DestroyWindow(window);
  w32::TestHooks().backend = &w32::HeadlessBackend();
}

TEST_F(Layer, MinimisedWindowHasAnEmptyClientAreaUntilRestored) {
  HWND window = Shown();
  win32_testing::InjectMinimize(window);
  win32_testing::RunUntilIdle();
  EXPECT_EQ(Client(window).right, 0);
  EXPECT_EQ(Client(window).bottom, 0);
  EXPECT_TRUE(Inspect(window).minimized);
  ASSERT_EQ(CountOf(WM_SIZE), 1);
  for (const Seen& s : seen) {
    if (s.message != WM_SIZE) continue;
    EXPECT_EQ(s.wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    EXPECT_EQ(s.lParam, 0);
  }
  // Invalidating by hand shows that the missing paint is due to the minimised state, not to there
  // being nothing marked for repainting.
  InvalidateRect(window, nullptr, FALSE);
  win32_testing::RunUntilIdle();
  EXPECT_EQ(CountOf(WM_PAINT), 0) << "nothing to paint while minimised";
  // Emptied so that seen[0] below is the first message of the restore, which must be WM_SIZE ahead
  // of WM_PAINT.
  seen.clear();
  win32_testing::InjectRestore(window);
  win32_testing::RunUntilIdle();
  EXPECT_EQ(Client(window).right, 1194);
  ASSERT_EQ(Kinds({WM_SIZE, WM_PAINT}), (std::vector<UINT>{WM_SIZE, WM_PAINT}));
  EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(SIZE_RESTORED));
  EXPECT_EQ(seen[0].lParam, MAKELPARAM(1194, 811));
}

// The commands run in order on one window, so each is tried from the state the previous one left:
// SW_RESTORE and SW_SHOWNORMAL both have to undo a minimise. A minimised window still counts as
// visible; only SW_HIDE clears that.
TEST_F(Layer, ShowWindowCommandsSetVisibilityAndMinimisedState) {
  struct Case {
    int command;
    bool visible, minimized;
  };
  const Case cases[] = {{SW_SHOWDEFAULT, true, false}, {SW_MINIMIZE, true, true},
                        {SW_RESTORE, true, false},     {SW_SHOWMINNOACTIVE, true, true},
                        {SW_SHOWNORMAL, true, false},  {SW_HIDE, false, false}};
  HWND window = Create();
  for (const Case& c : cases) {
    ShowWindow(window, c.command);
    EXPECT_EQ(Inspect(window).visible, c.visible) << c.command;
    EXPECT_EQ(Inspect(window).minimized, c.minimized) << c.command;
  }
}

TEST_F(Layer, HiddenWindowIsNotPaintedAndUpdateWindowPaintsAtOnce) {
  HWND window = Create();
  win32_testing::RunUntilIdle();
  EXPECT_EQ(win32_testing::PaintCount(window), 0);
  ShowWindow(window, SW_SHOW);
  // UpdateWindow sends WM_PAINT straight to the window procedure, which is why the count rises
  // without the message loop.
  UpdateWindow(window);
  EXPECT_EQ(win32_testing::PaintCount(window), 1) << "before any loop ran";
  // BeginPaint has emptied the update region, so a loop run afterwards must find nothing more to
  // paint.
  win32_testing::RunUntilIdle();
  EXPECT_EQ(win32_testing::PaintCount(window), 1) << "BeginPaint validated";
}

TEST_F(Layer, PaintDrawsIntoTheWindowsFrame) {
  // Set before the window is shown, because showing it runs the paint that uses the colour.
  paintColor = RGB(200, 30, 60);
  HWND window = Shown();
  const auto frame = win32_testing::LastFrame(window);
  EXPECT_EQ(frame.width, 1194);
  EXPECT_EQ(frame.height, 811);
  EXPECT_EQ(win32_testing::PixelAt(window, 0, 0), RGB(200, 30, 60));
  // 1193, 810 is the last pixel of a 1194 x 811 frame. One further to the right must give
  // CLR_INVALID rather than a neighbouring pixel.
  EXPECT_EQ(win32_testing::PixelAt(window, 1193, 810), RGB(200, 30, 60));
  EXPECT_EQ(win32_testing::PixelAt(window, 1194, 0), 0xFFFFFFFFu) << "outside the frame";
}

// The app's paint: the whole client area into a bitmap, copied to the window;
// one small box changes colour with every paint, so the next copy replays
// only that box onto the window's retained picture.
int paintsWithBitmap = 0;
// Serves as the test's message answer: it handles WM_PAINT in full and leaves everything else
// unanswered. The box's green value comes from a counter, so two successive paints always differ
// in that box and nowhere else.
std::optional<LRESULT> PaintThroughABitmap(HWND window, UINT message, WPARAM, LPARAM) {
  if (message != WM_PAINT) return std::nullopt;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HBRUSH back = CreateSolidBrush(RGB(40, 90, 160));
  FillRect(memory, &client, back);
  HBRUSH box = CreateSolidBrush(RGB(250, ++paintsWithBitmap % 256, 0));
  // Right and bottom are exclusive, so the box covers pixels 10 to 29 both ways.
  RECT corner{10, 10, 30, 30};
  FillRect(memory, &corner, box);
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  // The old bitmap is selected back first because GDI does not delete a bitmap that is still
  // selected into a device context.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteObject(back);
  DeleteObject(box);
  DeleteDC(memory);
  EndPaint(window, &ps);
  return 0;
}

TEST_F(Layer, AWindowResizedAndBackBetweenTwoPaintsShowsItsWholePicture) {
  struct Case {
    const char* name;
    int scale;
    int width, height;  // the client size between the two paints
  } cases[] = {
      {"smaller and back", 1, 1100, 760},
      {"narrower and back", 1, 1034, 811},
      {"larger and back", 1, 1300, 900},
      {"smaller and back at scale 2", 2, 1100, 760},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts every case on a fresh layer, so neither the window nor the scale of the previous case
    // carries over. The scale must follow SetUp and precede the window.
    TearDown();
    SetUp();
    win32_testing::SetHeadlessScale(c.scale);
    answer = PaintThroughABitmap;
    HWND window = Shown();
    // Started after the first picture is on the window, so the check counts just the two paints
    // below.
    win32_testing::StartReplayCheck();
    win32_testing::InjectResize(window, c.width, c.height);
    // Both resizes are injected before the loop runs. The size ends where it began, so comparing
    // sizes at paint time alone would not show that the window had changed in between.
    win32_testing::InjectResize(window, 1194, 811);
    win32_testing::RunUntilIdle();
    InvalidateRect(window, nullptr, FALSE);
    win32_testing::RunUntilIdle();
    // Of the two frames the one after the resizes must be drawn whole; only the one after
    // InvalidateRect may be partial. Zero mismatches means the partial replay gave the same
    // picture as a full one.
    const win32_testing::ReplayCheck check = win32_testing::ReplayCheckResult();
    EXPECT_EQ(check.frames, 2u);
    EXPECT_EQ(check.partial, 1u) << "the paint after it replays only the box again";
    EXPECT_EQ(check.mismatches, 0u) << check.first;
    EXPECT_EQ(win32_testing::PixelAt(window, 1193, 810), RGB(40, 90, 160));
  }
}

TEST_F(Layer, DestroyingSendsDestroyThenNcDestroyAndStopsItsTimers) {
  HWND window = Shown();
  SetTimer(window, 1, 50, nullptr);
  // An optional, so that a WM_DESTROY that never came is told apart from a KillTimer that returned
  // FALSE.
  std::optional<BOOL> killedInDestroy;
  answer = [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // KillTimer succeeds only for a timer that exists, so TRUE here proves the timer outlived the
    // start of the destruction.
    if (m == WM_DESTROY) killedInDestroy = KillTimer(w, 1);
    return std::nullopt;
  };
  ASSERT_TRUE(DestroyWindow(window));
  EXPECT_EQ(killedInDestroy, std::optional<BOOL>(TRUE)) << "its timers live until WM_DESTROY";
  EXPECT_EQ(Kinds({WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(window));
  // Emptied after the teardown messages, so that a late tick of the 50 ms timer would be the only
  // thing to show up.
  seen.clear();
  win32_testing::RunFor(500);
  EXPECT_TRUE(seen.empty());
}

// The test gives no answer to WM_CLOSE; the default handling turns it into DestroyWindow, hence
// WM_DESTROY right after it.
TEST_F(Layer, CloseRequestIsDestroyedByDefaultHandling) {
  HWND window = Shown();
  win32_testing::InjectClose(window);
  win32_testing::RunUntilIdle();
  EXPECT_EQ(Kinds({WM_CLOSE, WM_DESTROY}), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(Layer, TopmostSwitchChangesOnlyTheBand) {
  HWND window = Shown();
  const auto before = Inspect(window);
  const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  // Switched on and off twice and compared each time with the state before the first switch, so a
  // small move or an extra activation per switch would add up and be noticed.
  for (bool topmost : {true, false, true, false}) {
    ASSERT_TRUE(SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, flags));
    const auto after = Inspect(window);
    EXPECT_EQ(after.topmost, topmost);
    EXPECT_EQ(after.outer.left, before.outer.left);
    EXPECT_EQ(after.outer.right, before.outer.right);
    EXPECT_EQ(after.moves, before.moves);
    EXPECT_EQ(after.resizes, before.resizes);
    EXPECT_EQ(after.activations, before.activations);
  }
  EXPECT_EQ(CountOf(WM_SIZE), 0);
}

}  // namespace
}  // namespace layer_test
