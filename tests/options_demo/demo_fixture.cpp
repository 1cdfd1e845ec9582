/*
 * Sets up the scenes in which transitions are tested and reads back what they draw. Two surfaces
 * get patterns whose values carry a tag, so a raw pixel tells which picture it came from; page
 * scenes are instead compared with built-in pictures decoded through GDI. A frame hook on the
 * runner counts frames and hands control to a test's own hook, which lets a test act in the middle
 * of a run. The display scene resets desktop and driver state shared by everything here, so it
 * must be made before the buffers or page and outlive them.
 */
#include "tests/options_demo/demo_fixture.h"

#include <cstring>
#include <map>
#include <thread>

#include "platform/ddraw/window_output.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/cximage.h"
#include "platform/kernel/kernel.h"
#include "platform/user/system_params.h"
#include "platform/virtual/virtual_desktop.h"
#include "res/builtin_pictures.h"

namespace demo_test {
namespace {

// The tags differ in the top two bits of a 16-bit pixel. Within 200 x 150, x << 5 stays at or
// below 0x18E0, so coordinates never disturb those bits and an old pixel never equals a new one.
constexpr std::uint8_t kOldTag = 0x80;
constexpr std::uint8_t kNewTag = 0x40;

std::uint32_t TaggedPixel(int bitsPerPixel, std::uint8_t tag, int x, int y) {
  // y needs eight bits and overlaps x << 5, so positions can share a value: (1, 0) and (0, 32)
  // both give 0x8020 in the old picture.
  if (bitsPerPixel == 16) return static_cast<std::uint16_t>((tag << 8) ^ (x << 5) ^ y);
  return static_cast<std::uint32_t>(tag) << 16 | static_cast<std::uint32_t>(x & 0xFF) << 8 |
         static_cast<std::uint32_t>(y & 0xFF);
}

DDSURFACEDESC2 EmptyDesc() {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  return desc;
}

void PaintPicture(CSurface& surface, int bitsPerPixel, std::uint8_t tag) {
  DDSURFACEDESC2 desc = EmptyDesc();
  // ASSERT_EQ returns from this function only, which must therefore be void; the caller carries on
  // with an unpainted surface.
  ASSERT_EQ(surface.Interface()->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
  for (int y = 0; y < kDemoHeight; ++y) {
    // Rows are found by the pitch, which may be larger than the width times the pixel size.
    auto* row = static_cast<std::uint8_t*>(desc.lpSurface) + desc.lPitch * y;
    for (int x = 0; x < kDemoWidth; ++x) {
      const std::uint32_t value = TaggedPixel(bitsPerPixel, tag, x, y);
      std::memcpy(row + x * bytes, &value, static_cast<std::size_t>(bytes));
    }
  }
  surface.Interface()->Unlock(nullptr);
}

// Same row-after-row order as ReadPixels, so the two vectors can be compared directly.
Pixels TaggedPicture(int bitsPerPixel, std::uint8_t tag) {
  Pixels pixels;
  for (int y = 0; y < kDemoHeight; ++y) {
    for (int x = 0; x < kDemoWidth; ++x) pixels.push_back(TaggedPixel(bitsPerPixel, tag, x, y));
  }
  return pixels;
}

constexpr DWORD kDescFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;

// The built-in picture decoded straight into a 32-bit memory context, as 0x00RRGGBB.
std::vector<std::uint32_t> ReferencePicture(int id) {
  const auto bytes = res::FindBuiltinPicture(id);
  CxImage picture;
  // An empty result marks a failed decode; the lookups skip it.
  if (!picture.Decode(bytes.data(), bytes.size())) return {};
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kDemoWidth, kDemoHeight);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  picture.Draw(dc, 0, 0);
  platform::gdi::PixelMemory memory;
  std::vector<std::uint32_t> pixels;
  if (platform::gdi::GetDCMemory(dc, memory)) {
    for (int y = 0; y < kDemoHeight; ++y) {
      for (int x = 0; x < kDemoWidth; ++x) {
        std::uint32_t value;
        std::memcpy(&value, memory.bits + memory.pitch * y + x * 4, 4);
        pixels.push_back(value & 0x00FFFFFF);
      }
    }
  }
  // GDI does not delete a bitmap that is still selected into a context, so the former one goes
  // back first.
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

const std::map<int, std::vector<std::uint32_t>>& References() {
  // Decoded on the first call and never freed. Initialisation of a function static is thread-safe,
  // which matters because lookups come from both the test thread and frame hooks.
  static const auto* references = new std::map<int, std::vector<std::uint32_t>>{
      {154, ReferencePicture(154)}, {155, ReferencePicture(155)}, {156, ReferencePicture(156)}};
  return *references;
}

}  // namespace

std::uint32_t OldPixel(int bitsPerPixel, int x, int y) { return TaggedPixel(bitsPerPixel, kOldTag, x, y); }
std::uint32_t NewPixel(int bitsPerPixel, int x, int y) { return TaggedPixel(bitsPerPixel, kNewTag, x, y); }

void FrameLog::Attach(CDemoTransition& runner) {
  // The hook keeps a pointer to this log, so the log must outlive the last frame the runner draws.
  runner.SetFrameHook([this](DemoFrame frame) {
    // The test's hook is copied under the lock but called outside it, so it may itself call
    // StepsPerRun or OnStep without deadlocking.
    std::function<void(int)> hook;
    int n = 0;
    {
      std::lock_guard guard(lock_);
      if (frame == DemoFrame::Final) {
        // Ten steps and a final append 10 and restart the count. Steps with no final after them
        // stay in the count and are added to the next run's entry.
        stepsPerRun_.push_back(stepsInRun_);
        stepsInRun_ = 0;
        n = finals_.load() + 1;
        hook = onFinal_;
      } else {
        ++stepsInRun_;
        n = steps_.load() + 1;
        hook = onStep_;
      }
    }
    if (hook) hook(n);
    // Counted once the hook is through, so that a test waiting for a count sees its work.
    ++(frame == DemoFrame::Final ? finals_ : steps_);
  });
}

std::vector<int> FrameLog::StepsPerRun() const {
  std::lock_guard guard(lock_);
  return stepsPerRun_;
}

void FrameLog::OnStep(std::function<void(int n)> hook) {
  std::lock_guard guard(lock_);
  onStep_ = std::move(hook);
}

void FrameLog::OnFinal(std::function<void(int n)> hook) {
  std::lock_guard guard(lock_);
  onFinal_ = std::move(hook);
}

DemoDisplay::DemoDisplay(int bitsPerPixel, platform::ddraw::SixteenBitLayout layout, std::uint64_t videoMemoryBytes) {
  SetTimeScale(kTestTimeScale);
  platform::desktop::ResetDesktopState();
  platform::desktop::SetDisplayMode(platform::desktop::DisplayMode{1024, 768, bitsPerPixel, 60});
  // The reset comes before the profile is read, so the two changed fields are laid over the
  // defaults.
  platform::ddraw::ResetDisplayEmulation();
  platform::ddraw::DriverProfile profile = platform::ddraw::GetDriverProfile();
  profile.sixteenBitLayout = layout;
  profile.videoMemoryBytes = videoMemoryBytes;
  platform::ddraw::SetDriverProfile(profile);
}

DemoDisplay::~DemoDisplay() {
  platform::desktop::ResetDesktopState();
  platform::ddraw::ResetDisplayEmulation();
  SetTimeScale(1.0);
}

DemoBuffers::DemoBuffers(int bitsPerPixel) : bitsPerPixel_(bitsPerPixel) {
  window_ =
      CreateWindowEx(0, WC_DIALOG, "demo", WS_POPUP, 0, 0, kDemoWidth, kDemoHeight, nullptr, nullptr, nullptr, nullptr);
  device_ = std::make_shared<CDirectDraw>(window_);
  IDirectDraw7* directDraw = device_->Interface();
  shown_ = std::make_shared<CNativeSurface>(directDraw, kDemoWidth, kDemoHeight, kDemoBufferCaps, kDescFlags);
  next_ = std::make_shared<CNativeSurface>(directDraw, kDemoWidth, kDemoHeight, kDemoBufferCaps, kDescFlags);
  // A failure is recorded without leaving the constructor, so the runner still exists for Runner()
  // to return.
  if (shown_->Failed() || next_->Failed()) {
    ADD_FAILURE() << "the demo buffers could not be made";
  } else {
    PaintPicture(*shown_, bitsPerPixel, kOldTag);
    PaintPicture(*next_, bitsPerPixel, kNewTag);
  }
  runner_ = std::make_unique<CDemoTransition>(next_, shown_, window_, device_, kDemoWidth, kDemoHeight,
                                              RECT{0, 0, kDemoWidth, kDemoHeight}, kDemoStep, DEMO_RUNNING);
  frames_.Attach(*runner_);
}

DemoBuffers::~DemoBuffers() {
  // Members are destroyed in reverse order, which would take the log before the runner whose hook
  // points to it; hence the explicit reset.
  runner_.reset();
  if (window_) DestroyWindow(window_);
}

Pixels DemoBuffers::Shown() const { return ReadPixels(*shown_); }
Pixels DemoBuffers::NextPicture() const { return ReadPixels(*next_); }
Pixels DemoBuffers::OldPicture() const { return TaggedPicture(bitsPerPixel_, kOldTag); }
Pixels DemoBuffers::NewPicture() const { return TaggedPicture(bitsPerPixel_, kNewTag); }

Pixels ReadPixels(CSurface& surface) {
  Pixels pixels;
  DDSURFACEDESC2 desc = EmptyDesc();
  // No interface or a failed lock gives an empty vector, not a picture of zeros.
  if (!surface.Interface() ||
      surface.Interface()->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK) {
    return pixels;
  }
  const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
  for (DWORD y = 0; y < desc.dwHeight; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(desc.lpSurface) + desc.lPitch * static_cast<long>(y);
    for (DWORD x = 0; x < desc.dwWidth; ++x) {
      // Zeroed first because a 16-bit pixel fills only the two low bytes.
      std::uint32_t value = 0;
      std::memcpy(&value, row + x * bytes, static_cast<std::size_t>(bytes));
      pixels.push_back(value);
    }
  }
  surface.Interface()->Unlock(nullptr);
  return pixels;
}

DemoPage::DemoPage() {
  page_.Create(0, WC_DIALOG, "Transition", WS_POPUP | WS_VISIBLE, RECT{100, 80, 100 + 560, 80 + 290}, nullptr);
  dialog_ = std::make_unique<CDemoDlg>();
  if (!dialog_->CreateOnPage(page_.Handle())) ADD_FAILURE() << "the demo window could not be made";
  runner_ = dialog_->MakeRunner();
  // Attached before the threads start, so no frame goes uncounted.
  frames_.Attach(*runner_);
  threads_ = StartDemoThreads(runner_);
  if (!threads_.Started()) ADD_FAILURE() << "the demo threads did not start";
}

DemoPage::~DemoPage() {
  Close();
  // The drawing thread may still be calling the hook into frames_, so the members must not go
  // until it has ended.
  if (!threads_.WaitUntilEnded(std::chrono::seconds(10))) ADD_FAILURE() << "the demo threads did not end";
}

void DemoPage::Select(int index) {
  runner_->currentIndex.store(index);
  PostDemoRun(index);
}

void DemoPage::Close() {
  // Lets the destructor run this again after a test has closed the page. Dialog() and Runner()
  // must not be used after closing.
  if (!page_.Handle()) return;
  PostDemoQuit();
  page_.DestroyWindow();
  dialog_.reset();
  runner_.reset();
}

bool DemoPage::PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    // Tested before the deadline, so even a zero limit gives one full pass. The condition may pump
    // messages itself, as WindowPixels does.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

platform::ddraw::XrgbImage DemoPage::WindowPixels() {
  // A condition that holds at once makes this a single drain of the queue.
  PumpUntil([] { return true; });
  return platform::ddraw::CaptureWindow(dialog_ ? dialog_->Handle() : nullptr);
}

int PictureShown(const platform::ddraw::XrgbImage& image) {
  if (image.width != kDemoWidth || image.height != kDemoHeight) return 0;
  for (const auto& [id, pixels] : References()) {
    if (!pixels.empty() && pixels == image.pixels) return id;
  }
  return 0;
}

int PictureInBuffer(const Pixels& pixels) {
  Pixels colours(pixels.size());
  // The top byte of a 32-bit pixel is unused and may hold anything, while the references have it
  // cleared.
  for (std::size_t i = 0; i < pixels.size(); ++i) colours[i] = pixels[i] & 0x00FFFFFF;
  for (const auto& [id, reference] : References()) {
    // Without the empty check, a failed read would match a picture that failed to decode.
    if (!reference.empty() && reference == colours) return id;
  }
  return 0;
}

}  // namespace demo_test
