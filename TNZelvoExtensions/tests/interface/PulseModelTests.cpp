/*
 * Checks that new pulses go to the front of the published list and that finished ones leave it.
 */
#include "TNZelvoExtensions/PulseModel.h"

#include <gtest/gtest.h>

using namespace TNZelvoExtensions;

TEST(PulseModel, NewestFirstAndFinishedRipplesLeave)
{
    PulseModel model;
    std::vector<std::size_t> published;
    // Subscribing delivers the current empty list at once, which is the leading 0 in the sequence
    // expected at the end.
    auto token = model.pulses.sink([&](const std::vector<PulseLocation>& pulses) { published.push_back(pulses.size()); });

    auto a = model.pulse({ 1, 2 });
    auto b = model.pulse({ 3, 4 });
    ASSERT_EQ(model.pulses.value().size(), 2u);
    EXPECT_EQ(model.pulses.value()[0].id, b);
    EXPECT_EQ(model.pulses.value()[1].point, (Point { 1, 2 }));
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 36u);

    model.finished(a);
    // Publishing here would add a second 1 to that sequence.
    model.finished("not a pulse"); // nothing published for an unknown identifier
    model.finished(b);
    EXPECT_TRUE(model.pulses.value().empty());
    EXPECT_EQ(published, (std::vector<std::size_t> { 0, 1, 2, 1, 0 }));
}
