#include "tools/worker_pool.h"

#include <algorithm>
#include <chrono>

namespace tome {
namespace {

// How long a worker waits busily for the next loop before it sleeps.
constexpr auto kSpin = std::chrono::microseconds(200);

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

WorkerPool::WorkerPool(int workers) {
  for (int w = 1; w < workers; ++w) threads_.emplace_back([this, w] { Work(w); });
}

WorkerPool::~WorkerPool() {
  stop_.store(true);
  generation_.fetch_add(1, std::memory_order_release);
  generation_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::RunRanges(size_t count, size_t grain, void* task, Call call) {
  count_ = count, grain_ = grain, task_ = task, call_ = call;
  next_.store(0, std::memory_order_relaxed);
  busy_.store(static_cast<int>(threads_.size()), std::memory_order_relaxed);
  generation_.fetch_add(1, std::memory_order_release);
  generation_.notify_all();
  TakeRanges(0);
  while (busy_.load(std::memory_order_acquire) != 0) Pause();
}

void WorkerPool::TakeRanges(int worker) {
  for (;;) {
    const size_t begin = next_.fetch_add(grain_, std::memory_order_relaxed);
    if (begin >= count_) return;
    call_(task_, worker, begin, std::min(count_, begin + grain_));
  }
}

void WorkerPool::Work(int worker) {
  uint32_t seen = 0;
  for (;;) {
    uint32_t now = generation_.load(std::memory_order_acquire);
    if (now == seen) {
      const auto until = std::chrono::steady_clock::now() + kSpin;
      for (int n = 0; now == seen; ++n) {
        Pause();
        now = generation_.load(std::memory_order_acquire);
        if (now == seen && n % 64 == 63 && std::chrono::steady_clock::now() > until) {
          generation_.wait(seen, std::memory_order_acquire);
          now = generation_.load(std::memory_order_acquire);
        }
      }
    }
    seen = now;
    if (stop_.load()) return;
    TakeRanges(worker);
    busy_.fetch_sub(1, std::memory_order_release);
  }
}

}  // namespace tome
