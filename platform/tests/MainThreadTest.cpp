/*
 * Exercises handing calls from worker threads to the main thread, which here is the thread that
 * constructs the dispatcher. A worker blocks in Synchronize until the main thread runs its call
 * from WaitDraining or JoinDraining, so each test must keep draining while its workers live.
 * Because the worker waits, results can be kept in plain variables.
 */
#include "platform/MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace platform;
using namespace std::chrono_literals;

TEST(MainThread, WorkerCallsRunOnTheMainThreadAndBlockUntilDone) {
    TMainThread dispatcher;
    const auto mainId = std::this_thread::get_id();
    int value = 0;
    std::atomic<bool> workerSaw{false};
    std::thread worker([&] {
        dispatcher.Synchronize([&] {
            EXPECT_EQ(std::this_thread::get_id(), mainId);
            value = 42;
        });
        workerSaw = (value == 42);  // the call had finished when Synchronize returned
    });
    // Draining has to come before the plain join: the worker cannot finish until its call has been
    // served here.
    EXPECT_TRUE(dispatcher.WaitDraining([&] { return workerSaw.load(); }, 5s));
    worker.join();
}

TEST(MainThread, JoiningAWorkerKeepsServingItsLastCalls) {
    // The shutdown case: the main thread waits for a worker that still makes
    // synchronised calls on its way out. A plain join would deadlock here.
    TMainThread dispatcher;
    std::atomic<int> ran{0};
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            dispatcher.Synchronize([&] { ++ran; });
    });
    dispatcher.JoinDraining(worker);
    EXPECT_FALSE(worker.joinable());
    EXPECT_EQ(ran.load(), 50);
}

TEST(MainThread, OnTheMainThreadACallRunsAtOnce) {
    TMainThread dispatcher;
    bool ran = false;
    dispatcher.Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
    // Zero shows that the call ran directly and left nothing in the queue to run a second time.
    EXPECT_EQ(dispatcher.Drain(), 0);
}

TEST(MainThread, AnExceptionReachesTheWorker) {
    TMainThread dispatcher;
    std::string caught;
    std::thread worker([&] {
        try {
            dispatcher.Synchronize([] { throw std::runtime_error("model refused"); });
        } catch (const std::exception& e) {
            caught = e.what();
        }
    });
    dispatcher.JoinDraining(worker);
    // The worker writes caught, and reading it here is in order only because the join has
    // completed.
    EXPECT_EQ(caught, "model refused");
}

TEST(MainThread, WakeupHookIsCalledForEachPost) {
    TMainThread dispatcher;
    std::atomic<int> wakeups{0};
    // The hook is installed before the worker starts, so the first post cannot slip past
    // uncounted.
    dispatcher.SetWakeup([&] { ++wakeups; });
    std::thread worker([&] {
        dispatcher.Synchronize([] {});
        dispatcher.Synchronize([] {});
    });
    dispatcher.JoinDraining(worker);
    EXPECT_EQ(wakeups.load(), 2);
}

TEST(MainThread, ManyWorkersAtOnce) {
    TMainThread dispatcher;
    int counter = 0;  // touched only on the main thread
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                dispatcher.Synchronize([&] { ++counter; });
        });
    // Workers are joined one after another while the rest keep posting; whatever the interleaving,
    // 4 * 200 calls must add up to 800.
    for (auto& w : workers)
        dispatcher.JoinDraining(w);
    EXPECT_EQ(counter, 800);
}

TEST(MainThread, WaitDrainingGivesUpAtTheDeadline) {
    TMainThread dispatcher;
    EXPECT_FALSE(dispatcher.WaitDraining([] { return false; }, 30ms));
}
