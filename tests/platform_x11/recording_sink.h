// A desktop event sink for tests: every call becomes a line of text to wait for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/x11/desktop_event_sink.h"

namespace x11_test {

// Writes every call as a line of text, for the test to wait for.
class RecordingSink : public platform::x11::DesktopEventSink {
 public:
  void PointerMoved(POINT at) override { Add("move " + Pos(at)); }
  void WheelTurned(int delta, POINT at) override { Add("wheel " + std::to_string(delta) + " " + Pos(at)); }
  // The pointer position is dropped, so a test can match the key code alone.
  void KeyPressed(UINT key, POINT) override { Add("key " + std::to_string(key)); }
  void ActivationChanged(bool active) override { Add(active ? "active" : "inactive"); }
  void WorkAreaChanged(const RECT& r) override {
    std::ostringstream text;
    text << "workarea " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    Add(text.str());
  }
  // A 1024 by 768 mode at 32 bits per pixel becomes "mode 1024x768x32".
  void ModeChanged(const platform::x11::ScreenMode& m) override {
    Add("mode " + std::to_string(m.width) + "x" + std::to_string(m.height) + "x" + std::to_string(m.bitsPerPixel));
  }
  void ForeignWallpaperChanged(bool present) override { Add(present ? "foreign" : "no foreign"); }
  void DesktopWindowChanged(bool covered) override { Add(covered ? "covered" : "uncovered"); }
  void RegisteredMessage(const std::string& name, std::uint32_t w, std::int32_t l) override {
    Add("message " + name + " " + std::to_string(w) + " " + std::to_string(l));
  }

  // Waits up to `limitMs` for `line`; the lines seen until then are kept.
  bool WaitForLine(const std::string& line, int limitMs = 3000) {
    // The predicate runs before any sleep, so a line recorded earlier succeeds at once; call Clear
    // first to wait for a new occurrence. The wait releases the lock, which lets Add record from
    // another thread, and a timeout returns false.
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, std::chrono::milliseconds(limitMs), [&] {
      for (const auto& seen : lines_) {
        if (seen == line) return true;
      }
      return false;
    });
  }
  std::vector<std::string> Lines() {
    // The result is copied under the lock, so later calls to the sink don't alter it.
    std::lock_guard guard(lock_);
    return lines_;
  }
  void Clear() {
    std::lock_guard guard(lock_);
    lines_.clear();
  }
  int Count(const std::string& prefix) {
    std::lock_guard guard(lock_);
    int count = 0;
    // rfind from position 0 matches only at the start of a line: "active" counts "active" but not
    // "inactive". Each match adds 1, and an empty prefix counts every line.
    for (const auto& seen : lines_) count += seen.rfind(prefix, 0) == 0;
    return count;
  }

 private:
  static std::string Pos(POINT at) { return std::to_string(at.x) + "," + std::to_string(at.y); }
  void Add(std::string line) {
    std::lock_guard guard(lock_);
    lines_.push_back(std::move(line));
    // Wakes all waiters, since each may be looking for a different line.
    changed_.notify_all();
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;  // guarded by lock_
};

// The separator also follows the last line: "active" and "key 13" give "active; key 13; ", and no
// lines give an empty string.
inline std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "; ";
  return text;
}

}  // namespace x11_test
