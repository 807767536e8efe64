// Work done while the window answers: its thread goes on (timers here) and the work's result comes back.
#include "support/ui/clipboard_text.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace velmo;
using namespace std::chrono_literals;

TEST(WhileWindowAnswers, TheWindowsThreadGoesOnUntilTheWorkIsDone)
{
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    const auto worker = std::this_thread::get_id();
    const QString got = whileWindowAnswers([&] {
        EXPECT_NE(std::this_thread::get_id(), worker);
        std::this_thread::sleep_for(300ms);
        return QStringLiteral("Q1ABC");
    });
    EXPECT_EQ(got, "Q1ABC");
    EXPECT_GE(ticks, 3) << "the window's thread waited for the work";
}
