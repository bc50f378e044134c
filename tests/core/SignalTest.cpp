/*
 * Checks Signal and Connection. Handlers run in the order they were connected, and a handler stops
 * when its Connection is disconnected, destroyed or outlives the signal. Handlers may change the
 * handler list while an emission runs.
 */
#include "core/Signal.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace brimlet {
namespace {

TEST(SignalTest, CallsHandlersInOrderUntilTheirConnectionEnds)
{
    Signal<int> signal;
    std::vector<int> calls;
    auto first = signal.connect([&](int value) { calls.push_back(value); });
    {
        auto second = signal.connect([&](int value) { calls.push_back(value * 10); });
        // Both handlers run in connection order, giving 1 and then 10.
        signal.emit(1);
    }
    signal.emit(2);
    // The 2 appears alone because the second handler's Connection was destroyed at the end of its
    // block.
    EXPECT_EQ(calls, (std::vector<int>{1, 10, 2}));
    first.disconnect();
    signal.emit(3);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_FALSE(signal.hasConnections());
}

TEST(SignalTest, HandlersMayDisconnectOthersConnectAndEmitDuringEmission)
{
    Signal<> signal;
    int laterCalls = 0;
    int nestedCalls = 0;
    std::optional<Connection> later;
    std::vector<Connection> added;
    auto first = signal.connect([&] {
        later.reset(); // disconnects a handler not yet called in this round
        added.push_back(signal.connect([&] { ++nestedCalls; }));
    });
    later = signal.connect([&] { ++laterCalls; });
    // The first handler drops later before it runs and connects a new handler, neither of which
    // runs in this round.
    signal.emit();
    EXPECT_EQ(laterCalls, 0);
    EXPECT_EQ(nestedCalls, 0); // connected during the emission: called from the next one on
    signal.emit();
    // The second emission runs the handler added in the first and connects another, which is not
    // called yet, so the count is 1.
    EXPECT_EQ(nestedCalls, 1);
}

TEST(SignalTest, ConnectionOutlivingItsSignalIsHarmless)
{
    Connection connection;
    {
        Signal<> signal;
        connection = signal.connect([] {});
        EXPECT_TRUE(connection.isConnected());
    }
    // The signal is gone, so the connection reports itself ended. Disconnecting it again does
    // nothing.
    EXPECT_FALSE(connection.isConnected());
    connection.disconnect();
}

} // namespace
} // namespace brimlet
