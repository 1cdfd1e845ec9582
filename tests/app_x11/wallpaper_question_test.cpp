// Another program sets a wallpaper the classic way (_XROOTPMAP_ID, as setters do) while the
// show runs: the show yields the desktop at once and asks whether to stop. The user answers on
// the real screen with the mouse or the keyboard: No (or Escape) removes the other wallpaper and
// the show goes on; Yes (or Return) stops the show while the other wallpaper stays. With No
// remembered it removes the other wallpaper and takes the desktop back without asking.
#include "tests/app_x11/show_on_x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>
#include <set>
#include <vector>
#include <thread>

#include "settings/settings.h"
#include "tests/platform_x11/x11_fixture.h"

namespace x11show {
namespace {

class WallpaperQuestionOnX11 : public ShowOnX11 {
 protected:
  // The topmost mapped top-level window titled "Vellora" that did not exist before the other
  // wallpaper came (see KnowTheProgramsWindows): the question, not the hidden main window, which
  // has the same title.
  Window ShownQuestion() {
    Display* display = probe_->display();
    Window root = None, parent = None, found = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, probe_->root(), &root, &parent, &children, &count)) return None;
    for (unsigned i = 0; i < count; ++i) {  // bottom to top
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      char* name = nullptr;
      if (XFetchName(display, children[i], &name) && name && std::strcmp(name, "Vellora") == 0 &&
          !known_.count(children[i])) {
        found = children[i];
      }
      if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
  }

  // The program's windows before another wallpaper comes, the main window among them.
  void KnowTheProgramsWindows() {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(probe_->display(), probe_->root(), &root, &parent, &children, &count)) return;
    known_.insert(children, children + count);
    if (children) XFree(children);
  }

  // The question is shown and has the keyboard focus (without a window manager it takes the
  // focus itself), as a user sees it before answering.
  bool QuestionHasFocus(Window question) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(probe_->display(), &focus, &revert);
    return focus == question;
  }

  // The question's place is the middle of the 640 x 480 screen, halved by a shift.
  bool QuestionCentred(Window question) {
    XWindowAttributes place{};
    if (!XGetWindowAttributes(probe_->display(), question, &place)) return false;
    return place.x == (640 - place.width) >> 1 && place.y == (480 - place.height) >> 1;
  }

  // A point of the question given in its template's dialog units, on the screen: the controls
  // are placed at 6 x 13 pixels per 4 x 8 units.
  POINT OnQuestion(Window question, int unitsX, int unitsY) {
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(probe_->display(), question, probe_->root(), 0, 0, &x, &y, &child);
    return POINT{x + unitsX * 6 / 4, y + unitsY * 13 / 8};
  }

  // A left click as a hand gives it: the pointer leaves for the far corner, comes onto the point
  // (the toolkit sees it enter the button), presses and releases.
  void Click(POINT at) {
    Display* display = probe_->display();
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    MovePointer(width - 1, height - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    MovePointer(at.x, at.y);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
  }

  // The other program takes its wallpaper away again: the properties go, its pixmap is freed.
  void RemoveForeignWallpaper(Pixmap foreign) {
    Display* display = probe_->display();
    XDeleteProperty(display, probe_->root(), XInternAtom(display, "_XROOTPMAP_ID", False));
    XDeleteProperty(display, probe_->root(), XInternAtom(display, "ESETROOT_PMAP_ID", False));
    XKillClient(display, foreign);
    XSync(display, False);
  }

  std::set<Window> known_;
};

// The template's controls, in dialog units: the middle of "&Yes" (72,43 size 40x13), of "&No"
// (137,43 size 40x13) and of the check box's square at the left of 45,60 size 148x14.
constexpr int kYesX = 92, kYesY = 49;
constexpr int kNoX = 157, kNoY = 49;
constexpr int kTickX = 50, kTickY = 67;

// What the user does on the question, in order.
enum class Step { TickTheBox, ClickYes, ClickNo, Escape, Return };

struct Answer {
  const char* name;
  std::vector<Step> steps;
  bool stopsTheShow;  // Yes: the show stops and the other wallpaper stays
  DWORD asked;        // stored "Asked" afterwards (the show starts with 0: nothing stored)
  DWORD disableMe;    // stored "Disable Me" afterwards
};

const Answer kAnswers[] = {
    {"ClickOnNo", {Step::ClickNo}, false, 0, 0},
    {"Escape", {Step::Escape}, false, 0, 0},
    {"Return", {Step::Return}, true, 0, 0},  // Yes is the default button
    {"TickedThenYes", {Step::TickTheBox, Step::ClickYes}, true, 1, 1},
    {"TickedThenNo", {Step::TickTheBox, Step::ClickNo}, false, 1, 0},
};

class AnswerOnX11 : public WallpaperQuestionOnX11, public ::testing::WithParamInterface<Answer> {
 protected:
  void Give(Step step, Window question) {
    switch (step) {
      case Step::TickTheBox: return Click(OnQuestion(question, kTickX, kTickY));
      case Step::ClickYes: return Click(OnQuestion(question, kYesX, kYesY));
      case Step::ClickNo: return Click(OnQuestion(question, kNoX, kNoY));
      case Step::Escape: return PressKey(XK_Escape);
      case Step::Return: return PressKey(XK_Return);
    }
  }
};

TEST_P(AnswerOnX11, TheUsersAnswerOnTheScreenDecides) {
  const Answer& answer = GetParam();
  StartServer("640x480x24");
  if (IsSkipped() || HasFatalFailure()) return;
  AddSolidPicture("a.bmp", 640, 480, 0xC00000);
  AddSolidPicture("b.bmp", 640, 480, 0x00A000);
  StartShow(ShowSettings{});
  ASSERT_FALSE(WaitForPictureAtRest().empty());
  const std::uint32_t picture = Pixel(620, 460);

  KnowTheProgramsWindows();
  const Pixmap foreign = x11_test::SetForeignWallpaper(server_->display(), 0x808080);
  Window question = None;
  ASSERT_TRUE(WaitUntil([&] { return (question = ShownQuestion()) != None; }, 15000)) << "no question came";
  ASSERT_TRUE(WaitUntil([&] { return QuestionHasFocus(question); }, 5000)) << "the question has no keyboard focus";
  EXPECT_TRUE(WaitUntil([&] { return QuestionCentred(question); }, 5000)) << "the question is not centred";
  for (Step step : answer.steps) Give(step, question);
  ASSERT_TRUE(WaitUntil([&] { return ShownQuestion() == None; }, 5000)) << "the question did not take the answer";

  if (answer.stopsTheShow) {
    // Stopped: the show has no picture, and the other wallpaper stays through the watcher's
    // next look (every 2 s).
    EXPECT_TRUE(WaitUntil([&] { return PictureOnShow().empty(); }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_TRUE(x11_test::ForeignTileAlive(*probe_, foreign));
    EXPECT_EQ(x11_test::ReadPixmapProperty(*probe_, "_XROOTPMAP_ID"), foreign);
    EXPECT_EQ(Pixel(620, 460), 0x808080u);
    EXPECT_EQ(ShownQuestion(), static_cast<Window>(None)) << "a stopped show asks no more";
    // Once the other wallpaper has gone, the show starts again.
    RemoveForeignWallpaper(foreign);
    EXPECT_TRUE(WaitUntil([&] { return !PictureOnShow().empty(); }, 15000)) << "the show did not start again";
    EXPECT_TRUE(WaitUntil([&] { return Pixel(620, 460) == 0xC00000u || Pixel(620, 460) == 0x00A000u; }, 15000))
        << "no picture on the screen again: " << std::hex << Pixel(620, 460);
  } else {
    // The other wallpaper is removed (its pixmap freed) and the show takes the desktop back.
    EXPECT_TRUE(WaitUntil([&] { return !x11_test::ForeignTileAlive(*probe_, foreign); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return Pixel(620, 460) == picture; }, 15000)) << std::hex << Pixel(620, 460);
    const CtlOutcome status = Ctl({"status"});
    EXPECT_EQ(Field(status.out, "another program's wallpaper"), "no") << status.status << " " << status.out;
  }
  EXPECT_EQ(CSettings::ReadSettingDword(settings_names::kAsked, 99), answer.asked);
  EXPECT_EQ(CSettings::ReadSettingDword(settings_names::kDisableMe, 99), answer.disableMe);
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerOnX11, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

TEST_F(WallpaperQuestionOnX11, AForeignWallpaperBringsTheQuestionAndTheShowYields) {
  StartServer("640x480x24");
  if (IsSkipped() || HasFatalFailure()) return;
  AddSolidPicture("a.bmp", 640, 480, 0xC00000);
  AddSolidPicture("b.bmp", 640, 480, 0x00A000);
  StartShow(ShowSettings{});
  ASSERT_FALSE(WaitForPictureAtRest().empty());
  ASSERT_EQ(ShownQuestion(), static_cast<Window>(None)) << "a question before any wallpaper";

  const Pixmap foreign = x11_test::SetForeignWallpaper(server_->display(), 0x808080);
  // The show yields at once; its wallpaper watcher asks within a few seconds.
  EXPECT_TRUE(WaitUntil([&] { return Pixel(620, 460) == 0x808080u; }, 5000)) << std::hex << Pixel(620, 460);
  Window question = None;
  ASSERT_TRUE(WaitUntil([&] { return (question = ShownQuestion()) != None; }, 15000)) << "no question came";
  const CtlOutcome status = Ctl({"status"});
  EXPECT_EQ(Field(status.out, "another program's wallpaper").rfind("yes", 0), 0u) << status.out;

  // Ended while it asks, the show leaves the other program's wallpaper as it is.
  EXPECT_EQ(EndShow(), 0);
  EXPECT_EQ(x11_test::ReadPixmapProperty(*probe_, "_XROOTPMAP_ID"), foreign);
  EXPECT_TRUE(x11_test::ForeignTileAlive(*probe_, foreign));
  EXPECT_EQ(Pixel(620, 460), 0x808080u);
}

TEST_F(WallpaperQuestionOnX11, ARememberedNoTakesTheDesktopBackWithoutAsking) {
  StartServer("640x480x24");
  if (IsSkipped() || HasFatalFailure()) return;
  AddSolidPicture("a.bmp", 640, 480, 0xC00000);
  AddSolidPicture("b.bmp", 640, 480, 0x00A000);
  ShowSettings settings;
  settings.rememberedAnswer = 0;
  StartShow(settings);
  ASSERT_FALSE(WaitForPictureAtRest().empty());
  const std::uint32_t picture = Pixel(620, 460);

  const Pixmap foreign = x11_test::SetForeignWallpaper(server_->display(), 0x808080);
  EXPECT_TRUE(WaitUntil([&] { return Pixel(620, 460) == 0x808080u; }, 5000)) << std::hex << Pixel(620, 460);
  // The watcher's next look removes it (the other setter's pixmap freed) and the show is back.
  EXPECT_TRUE(WaitUntil([&] { return Pixel(620, 460) == picture; }, 15000)) << std::hex << Pixel(620, 460);
  EXPECT_TRUE(WaitUntil([&] { return !x11_test::ForeignTileAlive(*probe_, foreign); }, 5000));
  EXPECT_NE(x11_test::ReadPixmapProperty(*probe_, "_XROOTPMAP_ID"), static_cast<Pixmap>(None));
  EXPECT_EQ(ShownQuestion(), static_cast<Window>(None));
  EXPECT_EQ(Field(Ctl({"status"}).out, "another program's wallpaper"), "no");
}

}  // namespace
}  // namespace x11show
