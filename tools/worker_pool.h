// A small pool of worker threads for loops whose iterations are independent
// (the phrase chooser's work on many lines at once, and coding the lines).
//
// Run hands out ranges of the iterations to the workers; the caller is
// worker 0 and works too, and waits only for ranges that others took (a
// worker that comes late finds none and takes nothing). Which worker takes
// which range depends on timing, so a loop must give the same result
// whatever the split: each iteration writes only its own data, or adds
// integers into the accumulators of the worker it runs on, which are summed
// afterwards. Between loops the workers wait a little busily (a loop
// follows the last within microseconds in the chooser), then sleep.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <vector>

namespace tome {

// How many workers a task on `bytes` of text is worth: one for each 32 KB,
// at most 8, and at most `threads` (0: the CPUs the process may run on);
// below 64 KB one, the caller alone (threads would cost more than they save).
int WorkersForText(size_t bytes, int threads = 0);

class WorkerPool {
 public:
  // `workers` workers in all, the caller among them: workers - 1 threads,
  // or fewer if the system will not start them all.
  explicit WorkerPool(int workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Workers() const { return static_cast<int>(threads_.size()) + 1; }

  // Calls task(worker, begin, end) on ranges of at most `grain` iterations
  // that together cover [0, count) once each (count below 2^32), and
  // returns when all are done. A loop of at most `grain` iterations, or any
  // loop when the pool has no threads, runs in the caller as one range.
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
  void TakeRanges(int worker, uint32_t loop);
  void Work(int worker);

  std::vector<std::thread> threads_;
  // The loop being run, set before next_ names it (its count and grain are
  // read by workers that may come late, before they find it gone).
  std::atomic<size_t> count_{0}, grain_{1};
  void* task_ = nullptr;
  Call call_ = nullptr;
  uint32_t loops_ = 0;  // the loops run so far
  // The number of the loop (high 32 bits) and its first iteration not yet
  // handed out: a range is taken only while its loop is the one running.
  std::atomic<uint64_t> next_{0};
  std::atomic<size_t> done_{0};       // iterations of the loop finished
  std::atomic<uint32_t> started_{0};  // the number of the last loop started
  std::atomic<bool> stop_{false};
};

}  // namespace tome
