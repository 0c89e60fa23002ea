/*
 * Keeps a random picture in two global shape lists, changes them a little per step, and has its
 * own window paint both lists through a memory bitmap. The window procedure gets no pointer to the
 * rig, so the lists are the only link between Step, which edits them, and Paint, which reads them.
 * The constructor therefore fills them before it creates the window, and the destructor empties
 * them after the window is gone. One generator feeds the first scene and the later changes, so the
 * order of draws is part of what a seed means.
 */
#include "scene_rig.h"

#include <algorithm>

#include "platform/linux/testing/testing.h"

namespace soak {

namespace wt = win32_testing;

namespace {

constexpr int kClientWidth = 480;  // the scene's picture, and the window's usual client area
constexpr int kClientHeight = 320;
// Boxes up to 200 wide, lines rising 75, pens up to 9, fonts up to 60.
constexpr random_scene::Limits kLimits{kClientWidth, kClientHeight, 200, 9, 60};

std::vector<random_scene::Shape> gScene;   // what the window paints
std::vector<random_scene::Shape> gLabels;  // and over it, labels edited in place only

// A label of the clock's kind: one line, transparent, in a rectangle of its own.
random_scene::Shape Label(std::mt19937& rng, int row) {
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // The random shape supplies the fields that are not overwritten below. It uses kLimits and not
  // the rig's own limits, so the farShapes argument of the constructor has no effect on labels.
  random_scene::Shape s = random_scene::RandomShape(rng, kLimits);
  const int height = kClientHeight / 4;
  s.kind = 4;
  s.pen = 0;
  // Each row gets a quarter of the height: row 2 spans y 160 to 240, its left edge lies at 0 to 40
  // and its right edge at 440 to 480.
  s.r = {in(0, 40), row * height, kClientWidth - in(0, 40), (row + 1) * height};
  s.size = in(9, 48);
  const UINT formats[] = {DT_SINGLELINE | DT_VCENTER, DT_SINGLELINE | DT_VCENTER | DT_CENTER,
                          DT_SINGLELINE | DT_VCENTER | DT_RIGHT};
  s.format = formats[in(0, 2)];
  return s;
}

void Paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  for (const random_scene::Shape& s : gScene) random_scene::Draw(memory, s);
  for (const random_scene::Shape& s : gLabels) random_scene::Draw(memory, s);
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EndPaint(window, &ps);
}

LRESULT CALLBACK SceneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(window); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

// Only the low 32 bits of the seed reach the generator: seeds 1 and 4294967297 give the same
// scene.
SceneRig::SceneRig(double scale, bool farShapes, uint64_t seed) : rng_(uint32_t(seed)) {
  wt::ResetLayer();
  wt::UseHeadless();
  wt::SetHeadlessScale(scale);
  wt::UseFakeClock(wt::UtcMs(2026, 12, 19, 9), "UTC", 1000000);
  limits_ = kLimits;
  limits_.farShapes = farShapes;
  gScene.clear();
  for (int i = 0; i < 40; ++i) gScene.push_back(random_scene::RandomShape(rng_, limits_));
  gLabels.clear();
  for (int row = 0; row < 4; ++row) gLabels.push_back(Label(rng_, row));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = SceneProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"RandomScene";
  RegisterClassExW(&wc);
  window_ = CreateWindowExW(0, L"RandomScene", L"Random scene", WS_OVERLAPPEDWINDOW, 0, 0,
                            kClientWidth + 16, kClientHeight + 39, nullptr, nullptr, wc.hInstance,
                            nullptr);
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  wt::RunUntilIdle();
}

SceneRig::~SceneRig() {
  if (IsWindow(window_)) DestroyWindow(window_);
  wt::ResetLayer();
  gScene.clear();
  gLabels.clear();
}

void SceneRig::Resize(int width, int height) {
  wt::InjectResize(window_, width, height);
  stats_.resizes++;
}

void SceneRig::Step() {
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); };
  RECT client{};
  GetClientRect(window_, &client);
  // Of a hundred values, 0 to 5 shrink and restore, 6 to 8 pick another size, 9 to 11 return to
  // the usual size, and the other 88 leave the window alone.
  const int what = in(0, 99);
  if (what < 6) {  // smaller and back, applied before the paint
    // From 480 x 320 the width becomes 1 to 479 and the height 1 to 320; the inner max keeps the
    // range valid when the client is one pixel wide or empty.
    wt::InjectResize(window_, in(1, std::max<int>(client.right - 1, 1)),
                     in(1, std::max<int>(client.bottom, 1)));
    wt::InjectResize(window_, client.right, client.bottom);
    stats_.roundTrips++;
  } else if (what < 9) {
    Resize(in(kClientWidth / 3, kClientWidth * 4 / 3),
           in(kClientHeight / 3, kClientHeight * 4 / 3));
  } else if (what < 12) {
    Resize(kClientWidth, kClientHeight);
  }
  stats_.inPlaceEdits += uint64_t(random_scene::Edit(gScene, rng_, limits_));
  if (const int row = in(0, 3); in(0, 9) == 0) {
    gLabels[size_t(row)] = Label(rng_, row);
  } else {
    random_scene::EditInPlace(gLabels[size_t(row)], rng_);
    stats_.inPlaceEdits++;
  }
  if (std::any_of(gScene.begin(), gScene.end(), random_scene::IsFar)) stats_.farPaints++;
  InvalidateRect(window_, nullptr, FALSE);
  wt::RunUntilIdle();
  // PaintCount is a running total, so it is assigned and not added.
  stats_.paints = uint64_t(wt::PaintCount(window_));
}

}  // namespace soak
