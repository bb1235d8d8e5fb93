#include "tools/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace tome {
namespace {

// Every iteration of every loop runs exactly once, on a worker the pool
// has and in a range no larger than asked (a pool without threads runs the
// loop as one), however the loops follow one another.
TEST(WorkerPoolTest, RunsEveryIterationOnce) {
  const struct {
    int workers;
    size_t count, grain;
  } cases[] = {
      {1, 1000, 7}, {2, 1000, 1}, {4, 5, 8},     {4, 0, 3},
      {8, 1, 1},    {8, 97, 3},   {8, 4096, 32}, {3, 100000, 64},
  };
  for (const auto& c : cases) {
    WorkerPool pool(c.workers);
    ASSERT_EQ(pool.Workers(), c.workers);
    // Many loops in a row: a worker that comes late to one must take
    // nothing of it, nor of the next.
    for (int loop = 0; loop < 200; ++loop) {
      std::vector<std::atomic<int>> runs(c.count);
      std::atomic<bool> badWorker = false;
      pool.Run(c.count, c.grain, [&](int worker, size_t begin, size_t end) {
        const bool oneRange = c.workers == 1 && begin == 0 && end == c.count;
        if (worker < 0 || worker >= c.workers || (end - begin > c.grain && !oneRange))
          badWorker = true;
        for (size_t i = begin; i < end; ++i) runs[i].fetch_add(1);
      });
      size_t wrong = 0;
      for (const auto& r : runs) wrong += r.load() != 1;
      ASSERT_EQ(wrong, 0u) << c.workers << " workers, " << c.count << " by " << c.grain << ", loop "
                           << loop;
      ASSERT_FALSE(badWorker) << c.workers << " workers, " << c.count << " by " << c.grain;
    }
  }
}

// A loop larger than the one before it: a worker still looking at the
// small loop must not take a range of the large one with the small one's
// task, nor add to its count of finished iterations.
TEST(WorkerPoolTest, ALargerLoopAfterASmallOneRunsOnce) {
  WorkerPool pool(8);
  for (int loop = 0; loop < 20000; ++loop) {
    const size_t count = loop % 2 == 0 ? 2 : 64;
    std::vector<std::atomic<int>> runs(count);
    std::atomic<bool> outside = false;
    pool.Run(count, 1, [&](int, size_t begin, size_t end) {
      if (end > runs.size()) {
        outside = true;
        return;
      }
      for (size_t i = begin; i < end; ++i) runs[i].fetch_add(1);
    });
    ASSERT_FALSE(outside) << "loop " << loop;
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << "loop " << loop << ", " << i;
  }
}

}  // namespace
}  // namespace tome
