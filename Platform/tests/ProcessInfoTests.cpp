/*
 * Compares the reported processor count with the number of CPUs in the calling thread's affinity
 * mask.
 */
#include "Platform/ProcessInfo.h"

#include <gtest/gtest.h>
#include <sched.h>

TEST(ProcessInfo, CountsProcessorsOfTheAffinityMask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    EXPECT_EQ(Platform::activeProcessorCount(), CPU_COUNT(&set));
}
