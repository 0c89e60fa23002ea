// The real window at a desktop scale of 2 on the headless backend: the app
// keeps its logical sizes and coordinates, the frame is twice as large with
// the same colours at doubled coordinates, and the partial repaints of every
// page agree with a full replay. At 125, 150 and 175 per cent the frame is
// the client size times the scale, rounded, every 1-pixel rule of every page
// is the same number of device rows, and the partial repaints agree too.
#include "platform/linux/scale.h"
#include "support/app_harness.h"

namespace {

using namespace harness;

constexpr COLORREF Accent = RGB(0xd0, 0x76, 0x2b);
constexpr COLORREF Sidebar = RGB(0x15, 0x19, 0x20);
constexpr COLORREF AppBackground = RGB(0x10, 0x13, 0x19);

class ScaledShell : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    wt::SetHeadlessScale(2);
    window = OpenMainWindow();
  }
  HWND window = nullptr;
};

TEST_F(ScaledShell, TheAppSeesLogicalPixelsAndTheFrameIsTwiceAsLarge) {
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 1194);
  EXPECT_EQ(client.bottom, 811);
  wt::Frame frame = wt::LastFrame(window);
  EXPECT_EQ(frame.width, 2388);
  EXPECT_EQ(frame.height, 1622);
  struct Probe {
    int x, y;
    COLORREF colour;
    const char* what;
  } probes[] = {
      {0, 0, Accent, "accent strip, first pixel"},
      {214, 4, Accent, "accent strip, last pixel"},
      {107, 5, Sidebar, "sidebar just below the strip"},
      {215, 2, AppBackground, "background just right of the strip"},
      {214, 600, Sidebar, "sidebar, right column"},
      {215, 600, AppBackground, "background just right of the sidebar"},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    // Every device pixel of the logical one.
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) {
        EXPECT_EQ(wt::PixelAt(window, 2 * p.x + dx, 2 * p.y + dy), p.colour);
      }
    }
  }

  // A click in logical coordinates selects the entry there.
  wt::InjectClick(window, 100, 121 + 57 * 2 + 22);
  wt::RunUntilIdle();
  EXPECT_EQ(gApp.currentPage, Page::Stopwatch);

  // A resize is seen in logical pixels; the frame follows at twice the size.
  wt::InjectResize(window, 1100, 760);
  wt::RunUntilIdle();
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 1100);
  EXPECT_EQ(client.bottom, 760);
  frame = wt::LastFrame(window);
  EXPECT_EQ(frame.width, 2200);
  EXPECT_EQ(frame.height, 1520);
  EXPECT_EQ(wt::PixelAt(window, 2 * 215, 2 * 700), AppBackground);
}

TEST_F(ScaledShell, PartialRepaintsOnEveryPageAgreeWithAFullReplay) {
  wt::StartReplayCheck();
  for (int page = 0; page < 6; ++page) {
    gApp.currentPage = static_cast<Page>(page);
    InvalidateRect(window, nullptr, FALSE);
    wt::RunFor(2500);
  }
  const wt::ReplayCheck check = wt::ReplayCheckResult();
  EXPECT_GT(check.partial, 12u);
  EXPECT_EQ(check.mismatches, 0u) << check.first;
}

// ---- Fractional scales -------------------------------------------------------------------
class FractionalShell : public AppTest, public ::testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    wt::SetHeadlessScale(GetParam());
    window = OpenMainWindow();
  }
  int Device(int logical) const { return w32::DeviceLength(logical, GetParam()); }
  HWND window = nullptr;
};

TEST_P(FractionalShell, TheFrameIsTheClientSizeTimesTheScaleRounded) {
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 1194);
  EXPECT_EQ(client.bottom, 811);
  wt::Frame frame = wt::LastFrame(window);
  EXPECT_EQ(frame.width, Device(1194));
  EXPECT_EQ(frame.height, Device(811));
  // The accent strip's edges on their rounded device pixels.
  EXPECT_EQ(wt::PixelAt(window, Device(215) - 1, Device(5) - 1), Accent);
  EXPECT_EQ(wt::PixelAt(window, Device(215), Device(5) - 1), AppBackground);
  EXPECT_EQ(wt::PixelAt(window, Device(107), Device(5)), Sidebar);

  wt::InjectResize(window, 1100, 760);
  wt::RunUntilIdle();
  frame = wt::LastFrame(window);
  EXPECT_EQ(frame.width, Device(1100));
  EXPECT_EQ(frame.height, Device(760));
  EXPECT_EQ(wt::PixelAt(window, Device(215), Device(700)), AppBackground);
}

TEST_P(FractionalShell, PartialRepaintsOnEveryPageAgreeWithAFullReplay) {
  wt::StartReplayCheck();
  for (int page = 0; page < 6; ++page) {
    gApp.currentPage = static_cast<Page>(page);
    InvalidateRect(window, nullptr, FALSE);
    wt::RunFor(2500);
  }
  const wt::ReplayCheck check = wt::ReplayCheckResult();
  EXPECT_GT(check.partial, 12u);
  EXPECT_EQ(check.mismatches, 0u) << check.first;
}

// A point of a 1-pixel rule and the way across it.
struct RuleProbe {
  POINT at;        // logical
  bool down;       // the rule runs across: count rows down through it
  bool inside;     // an outline's bottom or right edge: the rule ends at at's far edge
  COLORREF color;  // the pen's
};

// The 1-pixel rules a paint drew: lines along rows and columns, and the
// four edges of outlines whose pen differs from their fill, each probed in
// its middle, where no later drawing covers it.
std::vector<RuleProbe> RulesOf(const std::vector<DrawOp>& log) {
  std::vector<RuleProbe> probes;
  auto covered = [&](size_t i, POINT p) {
    for (size_t j = i + 1; j < log.size(); ++j) {
      const RECT& r = log[j].rect;
      if (log[j].kind != DrawKind::Line && log[j].kind != DrawKind::Blit && PtInRect(&r, p)) {
        return true;
      }
    }
    return false;
  };
  for (size_t i = 0; i < log.size(); ++i) {
    const DrawOp& op = log[i];
    if (!op.outlined || op.penWidth != 1) continue;
    const RECT& r = op.rect;
    std::vector<RuleProbe> found;
    if (op.kind == DrawKind::Line && r.top == r.bottom) {
      found.push_back({{(r.left + r.right) / 2, r.top}, true, false, op.pen});
    } else if (op.kind == DrawKind::Line && r.left == r.right) {
      found.push_back({{r.left, (r.top + r.bottom) / 2}, false, false, op.pen});
    } else if (op.kind == DrawKind::RoundRect && op.fill != op.pen) {
      const LONG midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
      found = {{{midX, r.top}, true, false, op.pen},
               {{midX, r.bottom - 1}, true, true, op.pen},
               {{r.left, midY}, false, false, op.pen},
               {{r.right - 1, midY}, false, true, op.pen}};
    }
    for (const RuleProbe& p : found) {
      if (!covered(i, p.at)) probes.push_back(p);
    }
  }
  return probes;
}

TEST_P(FractionalShell, EveryOnePixelRuleOnEveryPageIsTheSameDeviceRows) {
  const int rows = w32::DevicePen(1, GetParam());
  for (int page = 0; page < 6; ++page) {
    SCOPED_TRACE(page);
    gApp.currentPage = static_cast<Page>(page);
    wt::StartDrawLog();
    InvalidateRect(window, nullptr, FALSE);
    wt::RunUntilIdle();
    const std::vector<RuleProbe> probes = RulesOf(wt::TakeDrawLog());
    wt::StopDrawLog();
    EXPECT_GE(probes.size(), 3u);
    for (const RuleProbe& p : probes) {
      SCOPED_TRACE(testing::Message() << "rule at " << p.at.x << ", " << p.at.y);
      // The rule's first device row, or an outline's last, on its rounded edge.
      const int x = p.down ? Device(p.at.x) : p.inside ? Device(p.at.x + 1) - 1 : Device(p.at.x);
      const int y = !p.down ? Device(p.at.y) : p.inside ? Device(p.at.y + 1) - 1 : Device(p.at.y);
      auto colour = [&](int i) {
        return p.down ? wt::PixelAt(window, x, y + i) : wt::PixelAt(window, x + i, y);
      };
      // The run of the pen's colour through it.
      int first = 0, last = 0;
      ASSERT_EQ(colour(0), p.color);
      while (colour(first - 1) == p.color) --first;
      while (colour(last + 1) == p.color) ++last;
      EXPECT_EQ(p.inside ? last : first, 0) << "the rule lies on its rounded edge";
      EXPECT_EQ(last - first + 1, rows);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fractions, FractionalShell, ::testing::Values(1.25, 1.5, 1.75),
                         [](const testing::TestParamInfo<double>& info) {
                           return "Percent" + std::to_string(int(info.param * 100));
                         });

}  // namespace
