// Desktop notifications: any number of listeners, each leaving the list when its subscription goes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/desktop/listener_list.h"

namespace {

using platform::desktop::ListenerList;
using platform::desktop::Subscription;

TEST(ListenerList, EveryListenerHearsInOrderUntilItsSubscriptionGoes) {
  ListenerList<int> list;
  std::vector<std::string> heard;
  Subscription first = list.Add([&](int v) { heard.push_back("a" + std::to_string(v)); });
  // Declared outside the block so that "c" lives on while "b", added before it, leaves at the
  // closing brace. The second round therefore reaches a and c, and the third, after the reset of
  // the first, only c.
  Subscription second;
  {
    Subscription scoped = list.Add([&](int v) { heard.push_back("b" + std::to_string(v)); });
    second = list.Add([&](int v) { heard.push_back("c" + std::to_string(v)); });
    list.Notify(1);
  }
  list.Notify(2);
  first.Reset();
  list.Notify(3);
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2", "c3"}));
  EXPECT_EQ(list.Size(), 1u);
}

TEST(ListenerList, AListenerMayUnsubscribeItselfAndOthersWhileItRuns) {
  ListenerList<> list;
  int selfCalls = 0, otherCalls = 0;
  // Both exist before the listeners are added because the first one captures them by reference.
  // They are filled when Add returns, well before Notify runs the listener.
  Subscription self, other;
  self = list.Add([&] {
    ++selfCalls;
    // Reset from within the listener's own call must return at once; waiting for the running call
    // to end, as it does for another thread, would never finish here.
    self.Reset();
    other.Reset();  // later in the list: not called in this round either
  });
  other = list.Add([&] { ++otherCalls; });
  list.Notify();
  list.Notify();
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(otherCalls, 0);
}

TEST(ListenerList, SubscriptionOutlivingItsListDoesNothing) {
  Subscription kept;
  {
    ListenerList<int> list;
    kept = list.Add([](int) {});
  }
  kept.Reset();  // must not touch the list that is gone
  EXPECT_FALSE(kept);
}

TEST(ListenerList, ResetWaitsForACallRunningOnAnotherThread) {
  ListenerList<> list;
  std::atomic<bool> inside{false}, finished{false};
  Subscription subscription = list.Add([&] {
    inside = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    finished = true;
  });
  std::thread notifier([&] { list.Notify(); });
  // Reset is tested only once the listener is known to be running. The wait is bounded, at 2000
  // steps of a millisecond or more.
  for (int i = 0; i < 2000 && !inside; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(inside);
  // Must not return before the running call has ended, so that an owner can destroy what its
  // listener captured right after a reset.
  subscription.Reset();
  EXPECT_TRUE(finished) << "the listener still ran after its subscription was reset";
  notifier.join();
}

}  // namespace
