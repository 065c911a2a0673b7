// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/instance_channel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace z310 {
namespace {

class InstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", old_); }
    QTemporaryDir runtime_;
    QByteArray old_;
};

TEST_F(InstanceChannelTest, SecondInstanceFindsTheFirstAndTalksToIt) {
    InstanceChannel first("Test Semaphore");
    ASSERT_TRUE(first.Acquire());
    InstanceChannel second("Test Semaphore");
    EXPECT_FALSE(second.Acquire());
    // Not listening yet: the first instance is still starting and is not found.
    EXPECT_FALSE(second.Post(0x471, 1, 2, 200).found);

    ASSERT_TRUE(first.Listen());
    std::vector<std::array<uint32_t, 3>> got;
    QObject::connect(&first, &InstanceChannel::MessageReceived,
                     [&](uint32_t m, uint32_t w, uint32_t l) {
                         got.push_back({m, w, l});
                     });
    const auto peer = second.Post(0x46F, 0x5A0D, 0x5A333130);
    ASSERT_TRUE(peer.found);
    EXPECT_EQ(peer.pid, static_cast<qint64>(::getpid()));
    QElapsedTimer t;
    t.start();
    while (got.empty() && t.elapsed() < 2000) QCoreApplication::processEvents();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::array<uint32_t, 3>{0x46F, 0x5A0D, 0x5A333130}));

    first.Close();
    EXPECT_TRUE(second.Acquire());
}

// Handlers pump events and end the program; the channel must survive both.
TEST_F(InstanceChannelTest, HandlersThatPumpOrCloseRunOneAtATime) {
    auto first = std::make_unique<InstanceChannel>("Test Semaphore");
    ASSERT_TRUE(first->Acquire());
    ASSERT_TRUE(first->Listen());
    InstanceChannel second("Test Semaphore");
    int depth = 0;
    int deepest = 0;
    std::vector<uint32_t> got;
    QObject::connect(first.get(), &InstanceChannel::MessageReceived,
                     [&](uint32_t m, uint32_t, uint32_t) {
                         got.push_back(m);
                         ++depth;
                         deepest = std::max(deepest, depth);
                         if (m == 1) {
                             // The next messages arrive while this one still pumps.
                             ASSERT_TRUE(second.Post(2, 0, 0).found);
                             ASSERT_TRUE(second.Post(3, 0, 0).found);
                             QElapsedTimer t;
                             t.start();
                             while (t.elapsed() < 300) QCoreApplication::processEvents();
                         } else if (m == 3) {
                             first.reset();  // the handler ends the program's channel
                         }
                         --depth;
                     });
    ASSERT_TRUE(second.Post(1, 0, 0).found);
    ASSERT_TRUE(second.Post(4, 0, 0).found);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1000) QCoreApplication::processEvents();
    EXPECT_EQ(deepest, 1);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], 1u);
    EXPECT_EQ(got.back(), 3u);  // nothing is handed out by a channel that is gone
    EXPECT_FALSE(first);
}

// An exit request never waits for a handler that pumps: it goes into the running handler,
// ahead of a message that came before it.
TEST_F(InstanceChannelTest, TheUrgentMessageDoesNotWaitForAPumpingHandler) {
    constexpr uint32_t kUrgent = 9;
    InstanceChannel first("Test Semaphore");
    ASSERT_TRUE(first.Acquire());
    ASSERT_TRUE(first.Listen());
    first.SetUrgent(kUrgent);
    InstanceChannel second("Test Semaphore");
    std::vector<std::string> got;  // message @ handler depth
    int depth = 0;
    const auto pumpUntil = [](const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 2000) QCoreApplication::processEvents();
    };
    const auto urgentSeen = [&] {
        return std::any_of(got.begin(), got.end(),
                           [](const std::string& g) { return g.rfind("9@", 0) == 0; });
    };
    QObject::connect(&first, &InstanceChannel::MessageReceived,
                     [&](uint32_t m, uint32_t, uint32_t) {
                         got.push_back(std::to_string(m) + "@" + std::to_string(++depth));
                         if (m == 1) {
                             // A show that waits: the exit request comes while it still runs.
                             ASSERT_TRUE(second.Post(2, 0, 0).found);
                             ASSERT_TRUE(second.Post(kUrgent, 0, 0).found);
                             pumpUntil(urgentSeen);
                         }
                         --depth;
                     });
    ASSERT_TRUE(second.Post(1, 0, 0).found);
    pumpUntil([&] { return got.size() >= 3; });
    EXPECT_EQ(got, (std::vector<std::string>{"1@1", "9@2", "2@1"}));
}

TEST_F(InstanceChannelTest, OtherNamesDoNotCollide) {
    InstanceChannel a("One");
    InstanceChannel b("Two");
    EXPECT_TRUE(a.Acquire());
    EXPECT_TRUE(b.Acquire());
}

TEST(IsSameProgram, OnlyOurOwnExecutable) {
    EXPECT_TRUE(IsSameProgram(::getpid()));
    EXPECT_FALSE(IsSameProgram(1));  // init is neither ours nor this program
    EXPECT_FALSE(IsSameProgram(999999999));
}

}  // namespace
}  // namespace z310
