#include "platform/instance_channel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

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
