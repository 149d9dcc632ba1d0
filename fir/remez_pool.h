#pragma once
// A small set of worker threads that lives for one long design. The calling thread hands out
// a task split into numbered chunks; the workers and the caller take chunks in turn until none
// is left, and run() returns when every chunk is done. A design therefore stays one
// synchronous call. Nothing is allocated by run(): the threads are made once, by start().

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class RemezWorkerPool {
public:
    using Task = void (*)(void* context, int chunk);
    static constexpr int MAX_THREADS = 64;

    RemezWorkerPool() = default;
    RemezWorkerPool(const RemezWorkerPool&) = delete;
    RemezWorkerPool& operator=(const RemezWorkerPool&) = delete;
    ~RemezWorkerPool() { stop(); }

    // Starts threads - 1 workers (the caller is the last thread). Returns the number of threads
    // that will run tasks, the caller included; fewer than asked if the system refuses threads.
    int start(int threads);

    // Runs task(context, c) for c = 0 .. chunkCount - 1, on the workers and the caller.
    void run(Task task, void* context, int chunkCount);

    int threadCount() const { return workerCount_ + 1; }

    void stop();

private:
    void workerMain();
    void drain(Task task, void* context, int chunkCount);

    std::thread workers_[MAX_THREADS];
    int workerCount_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    unsigned generation_ = 0;
    bool quit_ = false;
    int busy_ = 0;
    Task task_ = nullptr;
    void* context_ = nullptr;
    int chunkCount_ = 0;
    std::atomic<int> next_{0};
};
