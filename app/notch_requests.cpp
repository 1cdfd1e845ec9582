#include "app/notch_requests.h"

#include <string>

#include "platform/user/user.h"

std::optional<NotchEffect> CNotchRequests::Ask(HWND mainWindow, WPARAM wheel, std::chrono::milliseconds limit) {
  std::unique_lock guard(lock_);
  const std::int32_t request = nextRequest_++;
  if (nextRequest_ <= 0) nextRequest_ = 1;
  open_[request] = std::nullopt;
  guard.unlock();
  if (!mainWindow || !PostMessage(mainWindow, WM_NOTCH_REQUEST, wheel, request)) {
    guard.lock();
    open_.erase(request);
    return std::nullopt;
  }
  guard.lock();
  answered_.wait_for(guard, limit, [&] { return open_[request].has_value(); });
  std::optional<NotchEffect> effect = open_[request];
  open_.erase(request);
  return effect;
}

void CNotchRequests::Answer(LPARAM request, NotchEffect effect) {
  {
    std::lock_guard guard(lock_);
    auto open = open_.find(static_cast<std::int32_t>(request));
    if (open == open_.end()) return;  // the asker gave up waiting
    open->second = effect;
  }
  answered_.notify_all();
}

namespace {

struct EffectWord {
  NotchEffect effect;
  const char* word;
};

constexpr EffectWord kWords[] = {
    {NotchEffect::None, "none"},
    {NotchEffect::Stepped, "stepped"},
    {NotchEffect::Locked, "locked"},
    {NotchEffect::EndedMovement, "ended-movement"},
    {NotchEffect::EndedTransition, "ended-transition"},
};

}  // namespace

const char* NotchEffectWord(NotchEffect effect) {
  for (const EffectWord& entry : kWords) {
    if (entry.effect == effect) return entry.word;
  }
  return "none";
}

std::optional<NotchEffect> NotchEffectFromWord(const std::string& word) {
  for (const EffectWord& entry : kWords) {
    if (word == entry.word) return entry.effect;
  }
  return std::nullopt;
}
