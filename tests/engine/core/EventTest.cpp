// A raised event calls the listeners it had when raised: one added meanwhile waits for the next
// raise, one removed meanwhile is not called, whatever the number of listeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Event.h"

using eng::Event;
using Sub = Event<int>::Subscription;

namespace {
int Count(const std::vector<int>& v, int x) { return int(std::count(v.begin(), v.end(), x)); }
}  // namespace

TEST(EventTest, ListenersChangedDuringARaiseCountFromTheNext) {
  for (int n : {3, 12}) {  // held in place, and more than that
    SCOPED_TRACE(n);
    Event<int> event;
    std::vector<int> calls;
    std::vector<Sub> subs(static_cast<size_t>(n));
    Sub late;
    // The first removes the last and adds a new one.
    subs[0] = event.Subscribe([&](int) {
      calls.push_back(0);
      subs[size_t(n - 1)].Reset();
      if (!late.Active()) late = event.Subscribe([&](int) { calls.push_back(99); });
    });
    for (int i = 1; i < n; ++i) subs[size_t(i)] = event.Subscribe([&calls, i](int) { calls.push_back(i); });
    event.Invoke(1);
    EXPECT_EQ(int(calls.size()), n - 1);
    EXPECT_EQ(Count(calls, n - 1), 0);
    EXPECT_EQ(Count(calls, 99), 0);
    calls.clear();
    event.Invoke(2);
    EXPECT_EQ(int(calls.size()), n);
    EXPECT_EQ(Count(calls, 99), 1);
    EXPECT_EQ(Count(calls, n - 1), 0);
  }
}

TEST(EventTest, ARaiseSurvivesAListenerThatDropsEverySubscription) {
  for (int n : {2, 10}) {
    SCOPED_TRACE(n);
    Event<int> event;
    std::vector<int> calls;
    auto subs = std::make_unique<std::vector<Sub>>(size_t(n));
    (*subs)[0] = event.Subscribe([&](int) {
      calls.push_back(0);
      subs.reset();  // every subscription ends, this one's too, while it runs
    });
    for (int i = 1; i < n; ++i) (*subs)[size_t(i)] = event.Subscribe([&calls, i](int) { calls.push_back(i); });
    event.Invoke(0);
    EXPECT_EQ(calls, std::vector<int>{0});
    event.Invoke(0);
    EXPECT_EQ(calls, std::vector<int>{0});
  }
}
