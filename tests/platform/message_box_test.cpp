// Headless message boxes: modality over the owner, nesting, quitting inside,
// and recorded beeps.
#include "layer_fixture.h"

namespace layer_test {
namespace {

using win32_testing::MessageBoxes;
using win32_testing::OpenMessageBoxes;

// Opens a box from the owner's first timer tick, as an alarm would.
class Boxes : public Layer {
 protected:
  // Only arms the box: nothing opens until the test runs the loop and the first 50 ms tick reaches
  // the handler. The policy is the number of owner ticks the box waits for, so 4 ends with
  // ticksInside at 4. insideFirstTick runs just before the box opens.
  HWND OpenFromFirstTick(int policy, std::function<void(HWND)> insideFirstTick = nullptr) {
    win32_testing::SetMessageBoxPolicy(policy);
    HWND window = Shown();
    answer = [=, this](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      // Runs before the opened check, so ticks that arrive inside the box repaint the owner too.
      if (m == WM_TIMER) InvalidateRect(w, nullptr, FALSE);
      if (m != WM_TIMER || opened) return std::nullopt;
      // Must be set before MessageBoxW: the box runs its own message loop, so later ticks enter
      // this handler again while the first call is still waiting, and each would open another box.
      opened = true;
      if (insideFirstTick) insideFirstTick(w);
      result = MessageBoxW(w, L"Alarm at 07:30", L"MarbelquistClock - Alarm",
                           MB_OK | MB_ICONINFORMATION);
      return 0;
    };
    SetTimer(window, 1, 50, nullptr);
    return window;
  }
  bool opened = false;
  // Stays 0, which is no button's id, until MessageBoxW has returned.
  int result = 0;
};

// The 60 ms only have to reach the first tick at 50; the box then waits for its four ticks within
// that one dispatch.
TEST_F(Boxes, OwnerKeepsTicksAndPaintsButNoInputWhileTheBoxIsOpen) {
  HWND window = OpenFromFirstTick(4);
  bool injected = false;
  std::vector<UINT> duringBox;
  win32_testing::SetIdleHook([&] {
    // Input must fall while the box is open, and only once, since the hook runs again at later
    // idle moments.
    if (OpenMessageBoxes() == 0 || injected) return;
    injected = true;
    win32_testing::InjectClick(window, 50, 50);
    win32_testing::InjectWheel(window, 120);
    win32_testing::InjectClose(window);
  });
  const size_t before = seen.size();
  win32_testing::RunFor(60);
  for (size_t i = before; i < seen.size(); ++i) duringBox.push_back(seen[i].message);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  const auto& record = MessageBoxes()[0];
  EXPECT_EQ(record.owner, window);
  EXPECT_EQ(record.caption, L"MarbelquistClock - Alarm");
  EXPECT_EQ(record.text, L"Alarm at 07:30");
  EXPECT_EQ(record.type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(record.ticksInside, 4);
  EXPECT_EQ(record.depth, 1);
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(injected);
  // The opening tick invalidates the owner as well as the four inside, hence a lower bound rather
  // than an exact count.
  EXPECT_GE(CountOf(WM_PAINT), 4) << "paints keep arriving inside the box";
  for (UINT dropped : {WM_LBUTTONDOWN, WM_MOUSEWHEEL, WM_CLOSE}) {
    EXPECT_EQ(CountOf(dropped), 0) << dropped;
  }
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(IsWindowEnabled(window)) << "enabled again after the box";
  EXPECT_EQ(OpenMessageBoxes(), 0);
  // With the record emptied, a click held back from the time of the box would make the count below
  // 2.
  seen.clear();
  win32_testing::InjectClick(window, 50, 50);
  win32_testing::RunUntilIdle();
  EXPECT_EQ(CountOf(WM_LBUTTONDOWN), 1) << "clicks arrive again after it closed";
}

TEST_F(Boxes, OwnerIsMinimisedRestoredAndResizedWhileTheBoxIsOpen) {
  HWND window = OpenFromFirstTick(4);
  bool injected = false;
  win32_testing::SetIdleHook([&] {
    if (OpenMessageBoxes() == 0 || injected) return;
    injected = true;
    // Leaves out the messages from showing the window, so the sizes below come from the three
    // injections alone.
    seen.clear();
    win32_testing::InjectMinimize(window);
    win32_testing::InjectRestore(window);
    win32_testing::InjectResize(window, 1300, 900);
  });
  win32_testing::RunFor(60);
  ASSERT_TRUE(injected);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  std::vector<std::pair<WPARAM, LPARAM>> sizes;
  size_t lastSize = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i].message != WM_SIZE) continue;
    sizes.emplace_back(seen[i].wParam, seen[i].lParam);
    lastSize = i;
  }
  // Minimising reports 0 by 0, restoring gives back the client size held before it, and the resize
  // follows as a message of its own.
  const std::vector<std::pair<WPARAM, LPARAM>> expected = {{SIZE_MINIMIZED, 0},
                                                           {SIZE_RESTORED, MAKELPARAM(1194, 811)},
                                                           {SIZE_RESTORED, MAKELPARAM(1300, 900)}};
  EXPECT_EQ(sizes, expected);
  int paintsAfter = 0;
  // Counting starts at the last WM_SIZE, so paints made for the earlier sizes do not pass for one
  // at 1300 by 900.
  for (size_t i = lastSize; i < seen.size(); ++i) paintsAfter += seen[i].message == WM_PAINT;
  EXPECT_GE(paintsAfter, 1) << "painted at its new size while the box was still open";
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 1300);
  EXPECT_EQ(client.bottom, 900);
  EXPECT_EQ(win32_testing::PixelAt(window, 1299, 899), 0u) << "the frame reaches the new corner";
}

TEST_F(Boxes, InnerBoxDoesNotReEnableTheOwnerOfTheOuterOne) {
  std::vector<bool> enabledAfterInner;
  HWND window = OpenFromFirstTick(3);
  int ticks = 0;
  // Copied because the next statement replaces answer; the copy still has to open the outer box.
  auto outer = answer;
  answer = [&, outer](HWND w, UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
    // Tick 1 goes on to the copied handler and opens the outer box. Tick 2 arrives inside that box
    // and opens the inner one; later ticks reach the copy again, which then only repaints.
    if (m == WM_TIMER && ++ticks == 2) {  // the outer box is open by now
      MessageBoxW(w, L"second", L"inner", MB_OK | MB_ICONEXCLAMATION);
      // Read as soon as the inner box has closed, while the outer one still holds the owner
      // disabled.
      enabledAfterInner.push_back(IsWindowEnabled(w) != FALSE);
      return 0;
    }
    return outer(w, m, wp, lp);
  };
  win32_testing::RunFor(100);
  ASSERT_EQ(MessageBoxes().size(), 2u);
  EXPECT_EQ(MessageBoxes()[0].depth, 1);
  EXPECT_EQ(MessageBoxes()[1].depth, 2);
  EXPECT_EQ(enabledAfterInner, std::vector<bool>{false});
  EXPECT_TRUE(IsWindowEnabled(window));
}

// The quit is posted before MessageBoxW is called, so the box ends with none of its five ticks and
// still returns IDOK. It must not swallow the quit: GetMessageW afterwards returns 0 with exit
// code 3.
TEST_F(Boxes, QuitSeenInsideEndsTheBoxAndReachesTheOuterLoop) {
  OpenFromFirstTick(5, [](HWND) { PostQuitMessage(3); });
  win32_testing::RunFor(60);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(MessageBoxes()[0].ticksInside, 0);
  EXPECT_EQ(result, IDOK);
  MSG msg;
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(Boxes, DefaultPolicyClosesAtOnceAndMissingTextsAreEmpty) {
  HWND window = Shown();
  EXPECT_EQ(MessageBoxW(window, nullptr, L"", MB_OK), IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, L"", nullptr, MB_ICONEXCLAMATION), IDOK);
  ASSERT_EQ(MessageBoxes().size(), 2u);
  EXPECT_EQ(MessageBoxes()[0].text, L"");
  EXPECT_EQ(MessageBoxes()[0].ticksInside, 0);
  EXPECT_EQ(MessageBoxes()[1].owner, nullptr);
  EXPECT_TRUE(IsWindowEnabled(window));
}

TEST_F(Boxes, OwnerDestroyedInsideTheBoxEndsIt) {
  HWND window = OpenFromFirstTick(10);
  win32_testing::SetIdleHook([&] {
    // The hook can run again after the window is gone, hence the IsWindow check.
    if (OpenMessageBoxes() > 0 && IsWindow(window)) DestroyWindow(window);
  });
  win32_testing::RunFor(100);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(OpenMessageBoxes(), 0);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(Layer, BeepsAreRecordedInOrder) {
  EXPECT_TRUE(MessageBeep(MB_ICONINFORMATION));
  EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
  EXPECT_EQ(win32_testing::Beeps(), (std::vector<UINT>{MB_ICONINFORMATION, MB_ICONEXCLAMATION}));
  win32_testing::ClearBeeps();
  EXPECT_TRUE(win32_testing::Beeps().empty());
}

}  // namespace
}  // namespace layer_test
