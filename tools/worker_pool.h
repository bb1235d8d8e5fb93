// A small pool of worker threads for loops whose iterations are independent
// (the phrase chooser's work on many lines at once).
//
// Run hands out ranges of the iterations to the workers; the caller is
// worker 0 and works too. Which worker takes which range depends on
// timing, so a loop must give the same result whatever the split: each
// iteration writes only its own data, or adds integers into the
// accumulators of the worker it runs on, which are summed afterwards.
// Between loops the workers wait a little busily (a loop follows the last
// within microseconds in the chooser), then sleep.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <vector>

namespace tome {

class WorkerPool {
 public:
  // `workers` workers in all, the caller among them: workers - 1 threads.
  explicit WorkerPool(int workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Workers() const { return static_cast<int>(threads_.size()) + 1; }

  // Calls task(worker, begin, end) on ranges of at most `grain` iterations
  // that together cover [0, count) once each, and returns when all are
  // done. A loop of at most `grain` iterations runs in the caller alone.
  template <class Task>
  void Run(size_t count, size_t grain, Task&& task) {
    if (count == 0) return;
    if (count <= grain || threads_.empty()) {
      task(0, size_t(0), count);
      return;
    }
    using Plain = std::remove_reference_t<Task>;
    RunRanges(count, grain, &task, [](void* t, int worker, size_t begin, size_t end) {
      (*static_cast<Plain*>(t))(worker, begin, end);
    });
  }

 private:
  using Call = void (*)(void*, int, size_t, size_t);
  void RunRanges(size_t count, size_t grain, void* task, Call call);
  void TakeRanges(int worker);
  void Work(int worker);

  std::vector<std::thread> threads_;
  // The loop being run, set before generation_ moves on.
  size_t count_ = 0, grain_ = 1;
  void* task_ = nullptr;
  Call call_ = nullptr;
  std::atomic<size_t> next_{0};        // the first iteration not yet handed out
  std::atomic<int> busy_{0};           // the threads still in the loop
  std::atomic<uint32_t> generation_{0};  // one more for each loop
  std::atomic<bool> stop_{false};
};

}  // namespace tome
