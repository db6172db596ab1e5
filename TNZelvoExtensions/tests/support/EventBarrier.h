#pragma once

#include "support/Recorder.h"
#include "support/ScratchFolder.h"

#include "TNZelvoExtensions/FSEventsMonitor.h"

#include <gtest/gtest.h>

/// Waits until every file-system event caused before `pass()` has been handed to the monitors. All
/// monitors share one event queue, delivered in order: once a change made now in a folder of the barrier's
/// own has been reported, everything earlier has been reported and handled too. Lets a test check that
/// something did not happen without sleeping.
class EventBarrier {
public:
    EventBarrier()
    {
        m_monitor = TNZelvoExtensions::fsEventsMonitor(Platform::URL::fileURL(m_folder.path), [this] { m_calls.add(0); });
    }

    void pass()
    {
        size_t before = m_calls.count();
        m_folder.write("tick-" + std::to_string(m_ticks++), "");
        ASSERT_TRUE(m_calls.waitForCount(before + 1)) << "the barrier's own change was never reported";
    }

private:
    ScratchFolder m_folder;
    Recorder<int> m_calls;
    int m_ticks = 0;
    std::shared_ptr<TNZelvoExtensions::FSEventsMonitor> m_monitor;
};
