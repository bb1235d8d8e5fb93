#include "tools/worker_pool.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <system_error>

#include "platform/usable_cpus.h"

namespace tome {
namespace {

// How long a worker waits busily for the next loop before it sleeps.
constexpr auto kSpin = std::chrono::microseconds(200);

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

constexpr size_t kTextPerWorker = 32 * 1024;
constexpr int kMostWorkers = 8;

}  // namespace

int WorkersForText(size_t bytes, int threads) {
  const int workers = std::min(threads > 0 ? threads : UsableCpus(), kMostWorkers);
  return std::max(1, static_cast<int>(std::min(size_t(workers), bytes / kTextPerWorker)));
}

WorkerPool::WorkerPool(int workers) {
  try {
    for (int w = 1; w < workers; ++w) threads_.emplace_back([this, w] { Work(w); });
  } catch (const std::system_error&) {
    // Fewer workers do the same work.
  }
}

WorkerPool::~WorkerPool() {
  stop_.store(true);
  started_.fetch_add(1, std::memory_order_release);
  started_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::RunRanges(size_t count, size_t grain, void* task, Call call) {
  const uint32_t loop = ++loops_;
  // The loop is closed before its fields change: a worker still taking
  // ranges of the last loop, or reading this one's fields too early, then
  // fails to take a range whatever count and grain it read.
  next_.store(uint64_t(loop) << 32 | UINT32_MAX);
  count_.store(count);
  grain_.store(grain);
  task_ = task, call_ = call;
  done_.store(0, std::memory_order_relaxed);
  next_.store(uint64_t(loop) << 32, std::memory_order_release);
  started_.store(loop, std::memory_order_release);
  started_.notify_all();
  TakeRanges(0, loop);
  while (done_.load(std::memory_order_acquire) < count) Pause();
}

// Takes ranges of the loop while it runs and has some left. The loop's
// fields are read before the range is taken, and count only if it was.
void WorkerPool::TakeRanges(int worker, uint32_t loop) {
  for (;;) {
    uint64_t next = next_.load(std::memory_order_acquire);
    size_t begin = 0, end = 0;
    do {
      const size_t count = count_.load();
      begin = static_cast<uint32_t>(next);
      if (next >> 32 != loop || begin >= count) return;
      end = std::min(count, begin + grain_.load());
    } while (!next_.compare_exchange_weak(next, next + (end - begin), std::memory_order_acq_rel,
                                          std::memory_order_acquire));
    call_(task_, worker, begin, end);
    done_.fetch_add(end - begin, std::memory_order_release);
  }
}

void WorkerPool::Work(int worker) {
  uint32_t seen = 0;
  for (;;) {
    uint32_t now = started_.load(std::memory_order_acquire);
    if (now == seen) {
      const auto until = std::chrono::steady_clock::now() + kSpin;
      for (int n = 0; now == seen; ++n) {
        Pause();
        now = started_.load(std::memory_order_acquire);
        if (now == seen && n % 64 == 63 && std::chrono::steady_clock::now() > until) {
          started_.wait(seen, std::memory_order_acquire);
          now = started_.load(std::memory_order_acquire);
        }
      }
    }
    seen = now;
    if (stop_.load()) return;
    TakeRanges(worker, now);
  }
}

}  // namespace tome
