// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The real program as a screen reader meets it: AT-SPI over an accessibility bus of the
// test's own, in a private D-Bus session, read and driven by tests/app/atspi_probe.py.
#include <vector>

#include "window_fixture.h"

namespace z310 {
namespace {

constexpr char kPython[] = "/usr/bin/python3";

// One line of the probe's tree.
struct Node {
    int depth = 0;
    QString role, localRole, name, states, description;
    QRect rect;
    bool Showing() const { return states.split(',').contains("showing"); }
};

// The parameter says whether openbox manages the windows.
class AccessibleWindowTest : public test::WindowManagersTest {
protected:
    void SetUp() override {
        test::WindowManagersTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(StartSession());
        ASSERT_TRUE(FindAccessibilityBus()) << "at-spi2-core's bus launcher did not answer";
        // The program asks the session for its accessibility bus.
        extraEnvironment_.insert("DBUS_SESSION_BUS_ADDRESS", sessionAddress_);
        extraEnvironment_.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        Start({"Simulate"});
    }
    void TearDown() override {
        test::WindowManagersTest::TearDown();
        // The bus launcher and its bus end with the session.
        session_.terminate();
        session_.waitForFinished(5000);
    }

    // A D-Bus session of this test. Its services do not see the X server: the accessibility
    // bus launcher would leave the bus's address on the shared root window.
    bool StartSession() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.remove("DISPLAY");
        session_.setProcessEnvironment(env);
        session_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!session_.waitForStarted(5000)) return false;
        test::WaitFor([&] { return session_.canReadLine() || session_.waitForReadyRead(100); },
                      5000);
        sessionAddress_ = QString::fromLocal8Bit(session_.readLine()).trimmed();
        return !sessionAddress_.isEmpty();
    }
    // The session starts at-spi2-core's accessibility bus when asked for its address.
    bool FindAccessibilityBus() {
        QProcess call;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", sessionAddress_);
        call.setProcessEnvironment(env);
        call.start("gdbus", {"call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                             "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"});
        call.waitForFinished(20000);
        const auto m = QRegularExpression("'([^']+)'").match(call.readAllStandardOutput());
        accessibilityAddress_ = m.hasMatch() ? m.captured(1) : QString();
        return !accessibilityAddress_.isEmpty();
    }

    // Runs the probe on the program; its output lines, empty when it failed.
    QStringList Probe(const QStringList& args) {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", sessionAddress_);
        // The bus named here, never one another run left on the X server's root window.
        env.insert("AT_SPI_BUS_ADDRESS", accessibilityAddress_);
        probe.setProcessEnvironment(env);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(kPython, QStringList{QString(Z310_SOURCE_DIR) + "/tests/app/atspi_probe.py",
                                         QString::number(program_.processId())} +
                                 args);
        if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
            ADD_FAILURE() << "probe " << args.join(' ').toStdString() << " failed";
            return {};
        }
        return QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    void Do(const QString& name, const QString& action, const QString& role = QString()) {
        Probe(role.isEmpty() ? QStringList{"do", name, action}
                             : QStringList{"do", name, action, role});
    }

    std::vector<Node> Tree() {
        std::vector<Node> nodes;
        for (const QString& line : Probe({"tree"})) {
            const QStringList f = line.split('\t');
            if (f.size() < 7) continue;
            const QStringList r = f[6].split(',');
            Node n{f[0].toInt(), f[1], f[2], f[3], f[4], f[5], QRect()};
            if (r.size() == 4)
                n.rect = QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt());
            nodes.push_back(n);
        }
        return nodes;
    }
    static std::vector<Node> Showing(const std::vector<Node>& nodes, const QString& role) {
        std::vector<Node> found;
        for (const Node& n : nodes)
            if (n.Showing() && (n.role == role || n.localRole == role)) found.push_back(n);
        return found;
    }
    // The subtree below the first showing node of that role.
    static std::vector<Node> Below(const std::vector<Node>& nodes, const QString& role) {
        std::vector<Node> below;
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].role != role || !nodes[i].Showing()) continue;
            for (size_t j = i + 1; j < nodes.size() && nodes[j].depth > nodes[i].depth; ++j)
                below.push_back(nodes[j]);
            break;
        }
        return below;
    }
    static QStringList Names(const std::vector<Node>& nodes) {
        QStringList names;
        for (const Node& n : nodes) names << n.name;
        return names;
    }

    QProcess session_;
    QString sessionAddress_;
    QString accessibilityAddress_;
    test::SkinLayout assignment_{"Z310/skin_assignment.ini"};
};

TEST_P(AccessibleWindowTest, TheMainWindowNamesItsButtonsPageTabsAndKeyButtonsByTheirCaptions) {
    std::vector<Node> tree = Tree();
    const std::vector<Node> windows = Showing(tree, "frame");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows[0].name.contains("Z310")) << windows[0].name.toStdString();
    const QStringList buttons = Names(Showing(tree, "push button"));
    for (const char* caption : {"OK", "SAVE", "CANCEL"})
        EXPECT_TRUE(buttons.contains(caption)) << caption;
    EXPECT_EQ(Names(Showing(tree, "page tab")),
              QStringList({"Performance", "Backlight", "Assignment"}));

    Do("Assignment", "Press");
    const QPoint page = Geometry(MainWindow()).topLeft() + main_.Rect("Page Pos").topLeft();
    ASSERT_TRUE(test::WaitFor([&] {
        tree = Tree();
        return Showing(tree, "button menu").size() >= 4;
    }));
    // The object lying where each key's button lies is a menu button with its caption.
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const QRect at = assignment_.Rect(QString("Macro Button%1").arg(k)).translated(page);
        const auto menus = Showing(tree, "button menu");
        const auto it = std::find_if(menus.begin(), menus.end(), [&](const Node& n) {
            return n.rect.topLeft() == at.topLeft();
        });
        ASSERT_NE(it, menus.end());
        EXPECT_EQ(it->name, "Button off");
    }
}

TEST_P(AccessibleWindowTest, TheMessageDialogReadsItsQuestionAndItsTwoButtons) {
    const int lines = TraceLines();
    Do("Default", "Press");
    std::vector<Node> dialog;
    ASSERT_TRUE(test::WaitFor([&] {
        dialog = Below(Tree(), "dialog");
        return !dialog.empty();
    }));
    const std::vector<Node> labels = Showing(dialog, "label");
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const Node& n) {
        return n.name.contains("reset the current profile to the factory settings");
    })) << Names(labels).join(" | ").toStdString();
    const QStringList buttons = Names(Showing(dialog, "push button"));
    EXPECT_TRUE(buttons.contains("OK"));
    EXPECT_TRUE(buttons.contains("CANCEL"));

    Do("CANCEL", "Press");
    EXPECT_TRUE(test::WaitFor([&] { return Below(Tree(), "dialog").empty(); }));
    ASSERT_TRUE(WaitForQuietTrace());
    EXPECT_EQ(CommandsSince(lines), QStringList());
}

TEST_P(AccessibleWindowTest, SavesPressActionWritesTheUnchangedProfile) {
    const int lines = TraceLines();
    Do("SAVE", "Press");
    ASSERT_TRUE(test::WaitFor([&] { return !CommandsSince(lines).isEmpty(); }));
    ASSERT_TRUE(WaitForQuietTrace());
    EXPECT_EQ(CommandsSince(lines), QStringList({"01", "02", "07", "01"}));
}

TEST_P(AccessibleWindowTest, AFocusEventFollowsEachTab) {
    // The first stops in reading order: the title bar's buttons.
    EXPECT_EQ(Probe({"keys", "focus", "Tab", "Tab", "Tab", "Tab", "Tab"}),
              QStringList({"Language", "Update", "Help", "Minimise", "Close"}));
}

TEST_P(AccessibleWindowTest, ASlidersValueChangesAreTold) {
    Do("Backlight", "Press");
    ASSERT_TRUE(test::WaitFor([&] { return !Showing(Tree(), "slider").empty(); }));
    Do("Brightness", "SetFocus", "slider");
    QThread::msleep(300);
    EXPECT_EQ(Probe({"keys", "value", "Left", "Right"}), QStringList({"Brightness", "Brightness"}));
}

Z310_BARE_AND_OPENBOX(AccessibleWindowTest);

}  // namespace
}  // namespace z310
