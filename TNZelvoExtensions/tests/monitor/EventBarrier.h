#pragma once

#include <TestSupport/Files.h>
#include <TestSupport/Waiting.h>

#include "monitor/FileSystemEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/inotify.h>

using TestSupport::Recorder;
using TestSupport::ScratchFolder;

/// Waits until every file-system event caused before `pass()` has been handed to the monitors. All
/// monitors share one event queue, delivered in order: once a change made now in a folder of the barrier's
/// own has been delivered, everything earlier has been delivered and handled too. Lets a test check that
/// something did not happen without sleeping.
///
/// The barrier waits for its own tick by name, not for a number of calls: one file write queues several
/// kernel events, which may be read apart, so counting calls could end a later pass on a straggler of an
/// earlier tick.
class EventBarrier {
public:
    EventBarrier()
    {
        client_.addWatch(folder_.path.string(), IN_CREATE);
    }

    void pass()
    {
        std::string tick = "tick-" + std::to_string(ticks_++);
        folder_.write(tick, "");
        ASSERT_TRUE(created_.waitFor([&](const std::vector<std::string>& names) {
            return std::find(names.begin(), names.end(), tick) != names.end();
        })) << "the barrier's own change was never delivered";
    }

private:
    ScratchFolder folder_;
    Recorder<std::string> created_;
    int ticks_ = 0;
    // Last: removed first, so no delivery reaches the members above once they go.
    TNZelvoExtensions::FileSystemEvents::Client client_ { [this](const auto& events) {
        for (const auto& event : events) {
            if (event.watch >= 0 && !event.name.empty())
                created_.add(event.name);
        }
    } };
};
