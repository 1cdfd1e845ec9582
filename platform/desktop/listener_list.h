// Notifications as listener lists: any number of listeners, each held by a subscription that
// takes it off the list when the subscription goes (or is reset). Listeners are called outside
// the list's lock, in the order they subscribed, on the thread that raised the notification; a
// listener may subscribe or unsubscribe others (or itself) while it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::desktop {

// Owns one listener's place on a list. Move-only; destroying it or calling Reset unsubscribes.
// Once Reset has returned the listener is not running on any other thread and is never called
// again, so an owner that keeps its subscriptions as its last members (destroyed first) may
// capture `this` in its listeners.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~Subscription() { Reset(); }
  Subscription(Subscription&& other) noexcept : cancel_(std::move(other.cancel_)) { other.cancel_ = nullptr; }
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      cancel_ = std::move(other.cancel_);
      other.cancel_ = nullptr;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  void Reset() {
    if (auto cancel = std::move(cancel_)) {
      cancel_ = nullptr;
      cancel();
    }
  }
  explicit operator bool() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

template <typename... Args>
class ListenerList {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerList() : entries_(std::make_shared<Entries>()) {}
  ListenerList(const ListenerList&) = delete;
  ListenerList& operator=(const ListenerList&) = delete;

  // The subscription may outlive the list: it then does nothing.
  Subscription Add(Listener listener) {
    std::lock_guard guard(entries_->lock);
    const std::uint64_t id = entries_->nextId++;
    auto entry = std::make_shared<Entry>(std::move(listener));
    entries_->listeners.emplace(id, entry);
    std::weak_ptr<Entries> weak = entries_;
    return Subscription([weak, entry, id] {
      if (auto entries = weak.lock()) {
        std::lock_guard guard(entries->lock);
        entries->listeners.erase(id);
      }
      // Waits for a call in progress on another thread (the own thread may hold it already).
      std::lock_guard calling(entry->calling);
      entry->active = false;
    });
  }

  // Calls every listener subscribed when the call starts and still subscribed when its turn comes.
  void Notify(Args... args) const {
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
      std::lock_guard guard(entries_->lock);
      for (auto& [id, entry] : entries_->listeners) snapshot.push_back(entry);
    }
    for (auto& entry : snapshot) {
      std::lock_guard calling(entry->calling);
      if (entry->active) entry->listener(args...);
    }
  }

  std::size_t Size() const {
    std::lock_guard guard(entries_->lock);
    return entries_->listeners.size();
  }

 private:
  struct Entry {
    explicit Entry(Listener fn) : listener(std::move(fn)) {}
    const Listener listener;
    std::recursive_mutex calling;  // held while the listener runs; guards `active`
    bool active = true;
  };
  struct Entries {
    mutable std::mutex lock;  // guards listeners and nextId; never held while a listener runs
    std::map<std::uint64_t, std::shared_ptr<Entry>> listeners;
    std::uint64_t nextId = 1;
  };

  std::shared_ptr<Entries> entries_;
};

}  // namespace platform::desktop
