#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <vector>

#include "platform/MainThread.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

class WorkerThread : public ::testing::Test {
protected:
    void SetUp() override { MainThread().SetMainThreadHere(); }

    TWorkerThread worker_{"Проверка"};
    std::vector<std::string> reports_;

    void CollectReports() {
        worker_.OnReport = [this](const std::string& text) { reports_.push_back(text); };
    }
};

TEST_F(WorkerThread, TerminateCutsAPauseShort) {
    std::atomic<bool> pausing{false};
    std::atomic<int> rounds{0};
    worker_.Start([&] {
        pausing = true;
        // A pause far longer than the test's deadline: only Terminate ends it.
        while (worker_.Pause(1h)) ++rounds;
    });
    ASSERT_TRUE(MainThread().WaitDraining([&] { return pausing.load(); }, 5s));
    worker_.Terminate();
    EXPECT_TRUE(MainThread().WaitDraining([&] { return worker_.Finished(); }, 5s));
    EXPECT_EQ(rounds.load(), 0);
    EXPECT_TRUE(worker_.Stop(5s));
    // A pause after the end returns at once too.
    EXPECT_FALSE(worker_.Pause(1h));
}

TEST_F(WorkerThread, StopServesTheLastSynchronisedCalls) {
    // The shutdown pass: after Terminate the body still changes the model
    // through the dispatcher, and Stop must run those calls, not deadlock.
    const auto mainId = std::this_thread::get_id();
    int done = 0;
    bool onMain = true;
    worker_.Start([&] {
        while (worker_.Pause(1h)) {
        }
        for (int i = 0; i < 20; ++i)
            MainThread().Synchronize([&] {
                onMain = onMain && std::this_thread::get_id() == mainId;
                ++done;
            });
    });
    EXPECT_TRUE(worker_.Stop(10s));
    EXPECT_EQ(done, 20);
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(worker_.Finished());
}

TEST_F(WorkerThread, OverrunIsReportedAtTheDeadlineAndTheWaitGoesOn) {
    // The body ignores Terminate until the overrun report lets it go: Stop
    // must report at the deadline, then still wait for the end.
    std::promise<void> release;
    auto released = release.get_future();
    worker_.OnReport = [&](const std::string& text) {
        reports_.push_back(text);
        release.set_value();
    };
    std::atomic<bool> ended{false};
    worker_.Start([&] {
        released.wait();
        MainThread().Synchronize([] {});
        ended = true;
    });
    EXPECT_FALSE(worker_.Stop(50ms));
    EXPECT_TRUE(ended.load());
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("Проверка"), std::string::npos);
    EXPECT_NE(reports_[0].find("50 мс"), std::string::npos);
}

TEST_F(WorkerThread, RunsOnceAndReportsAnEscapedError) {
    CollectReports();
    std::atomic<int> runs{0};
    worker_.Start([&] {
        ++runs;
        throw std::runtime_error("порт пропал");
    });
    worker_.Start([&] { ++runs; });
    EXPECT_TRUE(worker_.Stop(5s));
    EXPECT_EQ(runs.load(), 1);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], "Проверка: порт пропал");
    // Stopping twice, or a worker never started, is harmless.
    EXPECT_TRUE(worker_.Stop(5s));
    TWorkerThread idle("Простой");
    EXPECT_TRUE(idle.Stop(5s));
    EXPECT_FALSE(idle.Started());
}

TEST_F(WorkerThread, StopFromAnotherThreadWaitsWithoutServingCalls) {
    std::atomic<bool> inTime{false};
    worker_.Start([&] {
        while (worker_.Pause(1h)) {
        }
    });
    std::thread stopper([&] { inTime = worker_.Stop(5s); });
    stopper.join();
    EXPECT_TRUE(inTime.load());
    EXPECT_TRUE(worker_.Finished());
}

}  // namespace
