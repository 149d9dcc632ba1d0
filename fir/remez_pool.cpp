/*
 * Runs a chunked task on worker threads and the calling thread together. run() publishes the task
 * under mutex_ and raises generation_; the workers copy it, then they and the caller claim chunk
 * numbers from next_ until none is left. Each worker then lowers busy_, and the caller waits for
 * zero.
 */
#include "fir/remez_pool.h"

#include <system_error>

int RemezWorkerPool::start(int threads)
{
    if (threads > MAX_THREADS) threads = MAX_THREADS;
    quit_ = false;
    for (int i = 0; i + 1 < threads; ++i) {
        try {
            workers_[workerCount_] = std::thread(&RemezWorkerPool::workerMain, this);
        } catch (...) {
            break;  // no more threads to be had: work with those we have
        }
        ++workerCount_;
    }
    return workerCount_ + 1;
}

void RemezWorkerPool::stop()
{
    if (workerCount_ == 0) return;
    {
        // Without the lock, a worker between testing quit_ and falling asleep could miss the
        // notification, and join() would hang.
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (int i = 0; i < workerCount_; ++i) workers_[i].join();
    workerCount_ = 0;
}

void RemezWorkerPool::drain(Task task, void* context, int chunkCount)
{
    for (;;) {
        // The atomic increment gives each chunk to one thread; relaxed order is enough because
        // mutex_ carries the task data across.
        const int chunk = next_.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= chunkCount) return;
        task(context, chunk);
    }
}

void RemezWorkerPool::run(Task task, void* context, int chunkCount)
{
    if (workerCount_ == 0 || chunkCount <= 1) {
        for (int c = 0; c < chunkCount; ++c) task(context, c);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = task;
        context_ = context;
        chunkCount_ = chunkCount;
        next_.store(0, std::memory_order_relaxed);
        // Counts workers, not chunks: even one that gets no chunk must report, so none is still in
        // drain() when the next run() resets next_.
        busy_ = workerCount_;
        ++generation_;
    }
    wake_.notify_all();
    drain(task, context, chunkCount);
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return busy_ == 0; });
}

void RemezWorkerPool::workerMain()
{
    unsigned seen = 0;
    for (;;) {
        Task task;
        void* context;
        int chunkCount;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
            if (quit_) return;
            seen = generation_;
            task = task_;
            context = context_;
            chunkCount = chunkCount_;
        }
        drain(task, context, chunkCount);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (--busy_ == 0) finished_.notify_one();
        }
    }
}
