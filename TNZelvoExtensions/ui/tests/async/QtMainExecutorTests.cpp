/*
 * Checks that the installed executor runs jobs from the GUI thread and from a worker on the GUI
 * thread, in the order posted and not inside execute(). The executor is shared by the whole
 * process, so the test keeps the previous one and puts it back at the end.
 */
#include "TNZelvoExtensionsUI/QtMainExecutor.h"

#include "TNZelvoUITesting/Harness.h"

#include "Platform/MainExecutor.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace TNZelvoExtensionsUI;

TEST(QtMainExecutor, JobsFromAnyThreadRunInOrderOnTheGuiThread)
{
    TNZelvoUITesting::application();
    auto previous = Platform::installedMainExecutor();
    auto executor = QtMainExecutor::install();
    EXPECT_EQ(Platform::installedMainExecutor(), executor);
    EXPECT_TRUE(Platform::isMainThread());

    std::vector<int> order;
    std::atomic<int> onGuiThread = 0;
    auto record = [&](int n) {
        // n is copied because the returned job runs after record() has returned.
        return [&, n] {
            order.push_back(n);
            if (QThread::currentThread() == QCoreApplication::instance()->thread() && Platform::isMainThread())
                ++onGuiThread;
        };
    };
    Platform::mainExecutor().execute(record(1));
    EXPECT_TRUE(order.empty()) << "never inside execute()";
    std::thread([&] {
        Platform::mainExecutor().execute(record(2));
        Platform::mainExecutor().execute(record(3));
    }).join();
    // The join above means 2 and 3 are already queued here, behind 1.
    TNZelvoUITesting::processEventsFor(10);
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(onGuiThread, 3);

    std::atomic<bool> threw = false;
    std::thread([&] {
        try {
            QtMainExecutor::install();
        } catch (const std::logic_error&) {
            // Caught inside the thread, since an exception leaving a thread's function ends the
            // program.
            threw = true;
        }
    }).join();
    EXPECT_TRUE(threw) << "installing from another thread is refused";
    Platform::setMainExecutor(previous);
}
