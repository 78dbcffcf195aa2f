#include "host/sound/precise_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "host/real_time_source.h"

namespace rhythmate::host {
namespace {

constexpr std::int64_t kMillisecond = 1000000;

// Polls until `done` holds; the bound only ends a broken test, it measures nothing.
template <typename Condition>
bool eventually(Condition done) {
  for (int i = 0; i < 2000 && !done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

struct Runs {
  std::mutex mutex;
  std::vector<std::int64_t> at;  // the moments the action was given
  std::size_t count() {
    std::lock_guard<std::mutex> lock(mutex);
    return at.size();
  }
};

TEST(PreciseTimer, RunsNeverBeforeItsMomentAndOncePerMomentSet) {
  Runs runs;
  PreciseTimer timer([&](std::int64_t now) {
    std::lock_guard<std::mutex> lock(runs.mutex);
    runs.at.push_back(now);
  });
  const std::int64_t first = monotonicNanoseconds() + 20 * kMillisecond;
  timer.setAt(first);
  ASSERT_TRUE(eventually([&] { return runs.count() == 1; }));
  EXPECT_GE(runs.at[0], first);
  // A moment already past runs at once; none is run twice.
  timer.setAt(monotonicNanoseconds() - kMillisecond);
  ASSERT_TRUE(eventually([&] { return runs.count() == 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(runs.count(), 2u);
}

TEST(PreciseTimer, ANewMomentReplacesTheOneSetAndMinusOneCancels) {
  Runs runs;
  std::atomic<std::int64_t> later{0};
  PreciseTimer timer([&](std::int64_t now) {
    std::lock_guard<std::mutex> lock(runs.mutex);
    runs.at.push_back(now);
  });
  timer.setAt(monotonicNanoseconds() + 40 * kMillisecond);
  timer.setAt(-1);
  later.store(monotonicNanoseconds() + 80 * kMillisecond);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(runs.count(), 0u) << "a cancelled moment ran";
  timer.setAt(later.load());
  ASSERT_TRUE(eventually([&] { return runs.count() == 1; }));
  EXPECT_GE(runs.at[0], later.load());
}

// The action may set its own next moment (a pacer plans its next wake at each pass), and the
// timer can be destroyed while moments are set.
TEST(PreciseTimer, TheActionCanSetTheNextMoment) {
  std::atomic<int> passes{0};
  std::unique_ptr<PreciseTimer> timer;
  timer = std::make_unique<PreciseTimer>([&](std::int64_t now) {
    if (passes.fetch_add(1) < 4) timer->setAt(now + kMillisecond);
  });
  timer->setAt(monotonicNanoseconds());
  ASSERT_TRUE(eventually([&] { return passes.load() == 5; }));
  timer->setAt(monotonicNanoseconds() + 1000 * kMillisecond);
  timer.reset();
  EXPECT_EQ(passes.load(), 5);
}

}  // namespace
}  // namespace rhythmate::host
