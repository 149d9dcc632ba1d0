#pragma once
// A bound on a stretch of a test that could block the main thread outright (a read that
// never returns, a wait on a thread that never ends), where no timer of the event loop
// can run: a thread of its own ends the test program with a failure naming what did not
// come back, instead of letting it sit until the test runner's timeout.

#include <QTest>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
public:
    // Armed from here until the destructor; `what` says what should have come back.
    Watchdog(std::chrono::milliseconds bound, std::string what)
        : what_(std::move(what)), test_(testName()), thread_([this, bound] { watch(bound); })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(mutex_);
            disarmed_ = true;
        }
        woken_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static std::string testName()
    {
        std::string name = QTest::currentTestFunction() ? QTest::currentTestFunction() : "?";
        name += "()";
        if (QTest::currentDataTag()) name += std::string("(") + QTest::currentDataTag() + ")";
        return name;
    }
    void watch(std::chrono::milliseconds bound)
    {
        std::unique_lock lock(mutex_);
        if (woken_.wait_for(lock, bound, [this] { return disarmed_; })) return;
        // The main thread is stuck and cannot report: say it here, in the test log's
        // form, after what the log holds so far, and end the program with a failure.
        std::fflush(stdout);
        std::fprintf(stderr, "FAIL!  : %s %s did not come back within %lld ms\n", test_.c_str(), what_.c_str(),
                     static_cast<long long>(bound.count()));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }

    std::string what_;
    std::string test_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool disarmed_ = false;
    std::thread thread_;  // last: it starts once the members it reads are made
};
