// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The macro manager and the macro selection in the test process: skin elements clicked, keys
// fed as the X server delivers them, edits typed into, and the store file read back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "../skin/skin_fixture.h"
#include "../support/test_env.h"
#include "../widgets/plain_widgets.h"
#include "base/plain_message.h"
#include "lang/language.h"
#include "macro/key_function_text.h"
#include "macro/macro_format.h"
#include "macro_ui/macro_lists.h"
#include "macro_ui/setup_window.h"
#include "platform/key_codes.h"
#include "skin/skin.h"

namespace z310 {
namespace {

// X keycodes sent as native scan codes by SendKey; the tests turn them into the program's key
// codes with KeyFromX11Keycode instead of writing those codes out.
constexpr int kX11KeyA = 38;
constexpr int kX11KeyB = 56;

// Collects every text the plain-message handler receives; the fixture clears it and installs
// KeepPlainMessage, so one test's messages do not leak into the next.
QStringList g_plainMessages;
void KeepPlainMessage(const QString& text) {
    g_plainMessages << text;
}

// Builds a stored macro from scratch. NewMacroRecord fills the defaults, then the name is set, the
// event count byte is written, and each word is stored in order. The count is cast to a byte, so a
// list longer than 255 words would wrap; the tests pass only a handful.
MacroRecord Macro(const QString& name, std::initializer_list<uint16_t> events) {
    MacroRecord r;
    NewMacroRecord(r);
    r.SetName(name.toStdU16String());
    r.block.bytes[KeyFunctionBlock::kEventCount] = static_cast<uint8_t>(events.size());
    int i = 0;
    for (uint16_t e : events) r.block.SetEvent(i++, e);
    return r;
}

// Reads back exactly EventCount() words, so bytes past the count in the block play no part when
// records are compared.
std::vector<uint16_t> Events(const MacroRecord& r) {
    std::vector<uint16_t> words;
    for (int i = 0; i < r.block.EventCount(); ++i) words.push_back(r.block.Event(i));
    return words;
}

class MacroManagerTest : public ::testing::Test {
protected:
    // Each test starts with English texts, an empty in-memory store and a fresh working macro. The
    // confirmation answer defaults to yes, so deletes and other questions go through unless a test
    // sets it to false.
    MacroManagerTest() : window_(nullptr, widgets_) {
        widgets_.answer = true;
        window_.macroFileChooser = [this](bool, const QString&) { return chosenFile_; };
        SetMacroListView(&window_.ListView());
        SetActiveTable(kLanguageEnglish);
        SetPlainMessageHandler(&KeepPlainMessage);
        g_plainMessages.clear();
        TheMacroStore() = MacroStoreImage{};
        NewMacroRecord(WorkingMacro());
        a_ = KeyFromX11Keycode(kX11KeyA);
        b_ = KeyFromX11Keycode(kX11KeyB);
    }
    // Resets the globals before the members die. window_ is destroyed after this body runs, so the
    // list view pointer is cleared while that widget still exists, and the message handler no
    // longer points into this test.
    ~MacroManagerTest() override {
        SetMacroListView(nullptr);
        SetPlainMessageHandler(nullptr);
        SetActiveTable(-1);
    }

    // Appends each macro at index Count() and bumps the count, then writes the store file so the
    // window reads these macros when it opens. ASSERT_TRUE here leaves only this helper on
    // failure, not the calling test.
    void Store(std::initializer_list<MacroRecord> macros) {
        MacroStoreImage& s = TheMacroStore();
        for (const MacroRecord& m : macros) {
            s.records[static_cast<size_t>(s.Count())] = m;
            s.SetCount(s.Count() + 1);
        }
        ASSERT_TRUE(SaveMacroStore());
    }
    // Opens the window; inside() runs once it is up and should close it.
    int Run(int mode, MacroRecord& record, std::function<void(TSkin&)> inside) {
        return RunIn(window_, mode, record, std::move(inside));
    }
    int RunIn(TFormSetup& window, int mode, MacroRecord& record,
              std::function<void(TSkin&)> inside) {
        // Reset on every run so a test can tell whether inside() was reached. The selection test
        // relies on this when the dialog refuses to open on an empty store.
        inside_ = false;
        // Dies with this call, so a window that never showed leaves nothing pending.
        QTimer start;
        start.setSingleShot(true);
        // With window as the context object, the slot runs in the dialog's own event loop once
        // RunSetupDialog has shown it. The window is made active so that focusWidget() and key
        // events land inside it.
        QObject::connect(&start, &QTimer::timeout, &window, [&] {
            inside_ = true;
            QApplication::setActiveWindow(&window);
            QCoreApplication::processEvents();
            inside(*window.Skin());
            // If inside() leaves the window open, or returns early on a failed ASSERT, the modal
            // loop still ends with -1 instead of hanging.
            if (window.isVisible()) window.done(-1);
        });
        start.start(0);
        // The skin file follows the mode: the manager layout for kSetupMacroManager, and the
        // selection layout for any other mode.
        return window.RunSetupDialog(
            mode == kSetupMacroManager ? "skin_macro_manager.ini" : "skin_select_macro.ini", mode,
            record);
    }
    // Clicks the centre of the named element's body; a missing name fails with the name printed.
    // Pending events are then processed so the click's effects show before the next step.
    static void ClickElement(TSkin& skin, const QString& name) {
        const TSkinButton* b = skin.FindButton(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        test::Click(skin, b->body.rect.ToQRect().center());
        QCoreApplication::processEvents();
    }
    // A key event as xcb delivers it, sent where the focus is.
    void SendKey(QEvent::Type type, int keycode, ulong time) {
        // With no focused widget the event goes to the window itself, so keys still reach the
        // recorder while nothing has focus.
        QWidget* target = QApplication::focusWidget();
        // Key_unknown with no text: only the native scan code carries the key, so the code under
        // test must map the X keycode itself.
        QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, quint32(keycode), 0, 0);
        // Recording delays are measured from these time stamps; the first test gives 1000, 1080
        // and 1200 and expects the gaps between them.
        event.setTimestamp(time);
        QApplication::sendEvent(target ? target : &window_, &event);
    }
    void Type(int keycode, ulong down, ulong up) {
        SendKey(QEvent::KeyPress, keycode, down);
        SendKey(QEvent::KeyRelease, keycode, up);
    }
    // Empties the in-memory store first so the record comes only from the file. The loaded store
    // stays in TheMacroStore, and callers read its Count() afterwards.
    static MacroRecord StoredFromFile(int index) {
        TheMacroStore() = MacroStoreImage{};
        LoadMacroStore(false);
        return TheMacroStore().records[static_cast<size_t>(index)];
    }

    test::ProgramFolderScope folder_;
    test::FakeClockScope clock_;
    test::PlainWidgets widgets_;
    QString chosenFile_;
    bool inside_ = false;
    NamedKeyCode a_, b_;
    // Declared last so that widgets_ and the scopes are built before the window that is
    // constructed from widgets_, and are destroyed after it.
    TFormSetup window_;
};

TEST_F(MacroManagerTest, RecordingTwoKeysGivesTheirRowsAndDelaysAndOkSavesTheMacro) {
    ASSERT_NE(a_.code, 0);
    ASSERT_NE(b_.code, 0);
    const uint16_t aDown = KeyEventWord(a_.code, false), aUp = KeyEventWord(a_.code, true);
    const uint16_t bDown = KeyEventWord(b_.code, false), bUp = KeyEventWord(b_.code, true);
    // Key A is pressed at 1000 and released at 1080; B is pressed at 1200, repeats at 1230 and is
    // released at 1250. With delays on, the gaps of 80, 120 and 50 ms give 0xC050, 0xC078 and
    // 0xC032, and the repeat adds neither a row nor a gap. The fixed option puts the typed 50
    // (0xC032) between events, and off records only key words.
    const struct {
        const char* delayOption;
        std::vector<uint16_t> events;
    } cases[] = {
        {"BUTTON_Delay_ON", {aDown, 0xC050, aUp, 0xC078, bDown, 0xC032, bUp}},
        {"BUTTON_Delay_ON_FIXED", {aDown, 0xC032, aUp, 0xC032, bDown, 0xC032, bUp}},
        {"BUTTON_Delay_OFF", {aDown, aUp, bDown, bUp}},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty store file, so the new macro always gets the first
        // generated name and lands at index 0.
        TheMacroStore() = MacroStoreImage{};
        ASSERT_TRUE(SaveMacroStore());
        MacroRecord record{};
        record.block = kMacroDefaultBlock;
        int rowsWhileRecording = -1;
        const int result = Run(kSetupMacroManager, record, [&](TSkin& s) {
            ClickElement(s, "BUTTON_New");
            EXPECT_TRUE(window_.Renaming());
            ClickElement(s, c.delayOption);
            // Typed after the option is chosen; only the fixed case uses this value, as its
            // expected words show.
            window_.FixedDelayEdit()->setText("50");
            ClickElement(s, "BUTTON_Start_Record");
            ASSERT_TRUE(window_.Recorder().recording);
            Type(kX11KeyA, 1000, 1080);
            SendKey(QEvent::KeyPress, kX11KeyB, 1200);
            SendKey(QEvent::KeyPress, kX11KeyB, 1230);  // auto-repeat
            SendKey(QEvent::KeyRelease, kX11KeyB, 1250);
            // Taken before recording stops, so this checks that rows appear live and match the
            // final event list one to one.
            rowsWhileRecording = static_cast<int>(window_.Rows().size());
            ClickElement(s, "BUTTON_Start_Record");
            EXPECT_FALSE(window_.Recorder().recording);
            ClickElement(s, "Ok");
        });
        EXPECT_EQ(result, TFormSetup::kResultOk) << c.delayOption;
        EXPECT_EQ(rowsWhileRecording, static_cast<int>(c.events.size()));
        // record receives the macro chosen when Ok is clicked; the stored copy is then read from
        // the file to show that Ok also saved it.
        EXPECT_EQ(Events(record), c.events) << c.delayOption;
        EXPECT_EQ(MacroName(record), "New-00001");
        EXPECT_EQ(record.block.BaseType(), KeyFunctionBlock::kTypeMacro);
        EXPECT_EQ(record.block.RepeatCount(), 1);
        const MacroRecord stored = StoredFromFile(0);
        EXPECT_EQ(TheMacroStore().Count(), 1);
        EXPECT_EQ(MacroName(stored), "New-00001");
        EXPECT_EQ(Events(stored), c.events);
    }
}

TEST_F(MacroManagerTest, RenamingToANameInUseSelectsThatMacro) {
    Store({Macro("Alpha", {0xC001}), Macro("Beta", {0xC002})});
    MacroRecord record = Macro("Alpha", {});
    // Set from the edit's "name in use" property while the clashing name is typed, before Return
    // is pressed.
    bool fuchsia = false;
    int afterClash = -1;
    QString shownAfterRightClick;
    QStringList names;
    Run(kSetupMacroManager, record, [&](TSkin& s) {
        QLineEdit* edit = window_.NameEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, "Beta");
        fuchsia = edit->property("name in use").toBool();
        QTest::keyClick(edit, Qt::Key_Return);
        // Return on a name that already exists selects that macro instead of renaming; Beta sits
        // at row 1.
        afterClash = window_.MacroList()->currentRow();
        // A new macro named like an existing one is dropped again.
        ClickElement(s, "BUTTON_New");
        // The new macro is already in the store while it is being named. Giving it the clashing
        // name "Alpha" removes it again, which leaves the two stored names.
        ASSERT_EQ(TheMacroStore().Count(), 3);
        edit->selectAll();
        QTest::keyClicks(edit, "Alpha");
        QTest::keyClick(edit, Qt::Key_Return);
        // A right click elsewhere drops a name being typed.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, "Gamma");
        QTest::mouseClick(s.Image(), Qt::RightButton, {}, QPoint(5, 5));
        // The edit shows "Alpha" again instead of the half-typed "Gamma".
        shownAfterRightClick = edit->text();
        for (int i = 0; i < TheMacroStore().Count(); ++i)
            names << MacroName(TheMacroStore().records[static_cast<size_t>(i)]);
        ClickElement(s, "Cancel");
    });
    EXPECT_TRUE(fuchsia);
    EXPECT_EQ(shownAfterRightClick, "Alpha");
    EXPECT_EQ(afterClash, 1);
    EXPECT_EQ(names, QStringList({"Alpha", "Beta"}));
}

TEST_F(MacroManagerTest, DelayEditorCommitsBoundedValues) {
    Store({Macro("Alpha", {0x0004, 0x4004})});
    MacroRecord record = Macro("Alpha", {});
    const struct {
        const char* typed;
        uint16_t word;
    } cases[] = {{"abc", 0xC00A}, {"70000", 0xFFFF}, {"0", 0xC001}, {"35 ms", 0xC023}};
    std::vector<uint16_t> words;
    int appendedAt = -1;
    Run(kSetupMacroManager, record, [&](TSkin& s) {
        // Row 1 is the key release of Alpha; inserting a delay after it puts the new row at index
        // 2, which the loop keeps editing.
        window_.SelectRows({1}, 1);
        window_.RunRowCommand(RowCommand::InsertDelayAfter);
        appendedAt = window_.EventList()->currentRow();
        EXPECT_TRUE(window_.DelayEdit()->isVisible());
        EXPECT_EQ(window_.DelayEdit()->text(), "20 ms");
        for (const auto& c : cases) {
            // Return closes the editor, so every case after the first reopens it on row 2.
            if (!window_.DelayEdit()->isVisible()) {
                window_.SelectRows({2}, 2);
                window_.RunRowCommand(RowCommand::EditDelay);
            }
            window_.DelayEdit()->setText(c.typed);
            QTest::keyClick(window_.DelayEdit(), Qt::Key_Return);
            EXPECT_FALSE(window_.DelayEdit()->isVisible());
            // The editor writes straight into the store image, so the committed word is read from
            // there without saving.
            words.push_back(TheMacroStore().records[0].block.Event(2));
        }
        // Escape keeps the row's value.
        window_.SelectRows({2}, 2);
        window_.RunRowCommand(RowCommand::EditDelay);
        window_.DelayEdit()->setText("99");
        QTest::keyClick(window_.DelayEdit(), Qt::Key_Escape);
        words.push_back(TheMacroStore().records[0].block.Event(2));
        // So does a right click elsewhere in the window.
        window_.RunRowCommand(RowCommand::EditDelay);
        window_.DelayEdit()->setText("99");
        QTest::mouseClick(s.Image(), Qt::RightButton, {}, QPoint(5, 5));
        EXPECT_FALSE(window_.DelayEdit()->isVisible());
        words.push_back(TheMacroStore().records[0].block.Event(2));
        ClickElement(s, "Cancel");
    });
    EXPECT_EQ(appendedAt, 2);
    EXPECT_EQ(words, (std::vector<uint16_t>{0xC00A, 0xFFFF, 0xC001, 0xC023, 0xC023, 0xC023}));
}

// The edits stand on pictures of their own, whatever the background has under them.
TEST_F(MacroManagerTest, HostedEditsStandOnTheirPictures) {
    // A throwaway skin folder of links to the built skins, so that two pictures can be swapped
    // without touching the built files.
    QTemporaryDir skins;
    const QDir built(test::BuiltProgramFolder() + "skins/");
    for (const QString& name : built.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        ASSERT_TRUE(QFile::link(built.filePath(name), skins.filePath(name)));
    const struct {
        const char* file;
        const char* element;
        QRgb colour;
    } pictures[] = {{"Macro_RepeatEdit.bmp", "Edit_Times", qRgb(255, 0, 255)},
                    {"Macro_DelayEdit.bmp", "Edit_Fixed_Delay", qRgb(0, 255, 255)}};
    for (const auto& p : pictures) {
        // Same size as the built picture but one solid colour, so any pixel inside the edit's area
        // shows whether this picture was drawn.
        QImage picture(QImage(built.filePath(p.file)).size(), QImage::Format_RGB888);
        picture.fill(p.colour);
        // The link is removed before saving, because saving through it would overwrite the built
        // picture it points to.
        ASSERT_TRUE(QFile::remove(skins.filePath(p.file)));
        ASSERT_TRUE(picture.save(skins.filePath(p.file), "BMP"));
    }
    test::PlainWidgets widgets;
    widgets.answer = true;
    widgets.skinFolder = skins.path() + "/";
    TFormSetup window(nullptr, widgets);
    window.macroFileChooser = window_.macroFileChooser;
    Store({Macro("Alpha", {0x0004, 0x4004})});
    MacroRecord record = Macro("Alpha", {});
    std::vector<QRgb> shown;
    RunIn(window, kSetupMacroManager, record, [&](TSkin& s) {
        // Reads one pixel in from each edit's top-left on the rendered canvas. The mask drops the
        // alpha byte so the values compare as plain RGB.
        for (const auto& p : pictures)
            shown.push_back(
                s.CanvasPicture().pixel(s.FindButton(p.element)->body.rect.ToQRect().topLeft() +
                                        QPoint(1, 1)) &
                0xFFFFFF);
        ClickElement(s, "Cancel");
    });
    EXPECT_EQ(shown, (std::vector<QRgb>{0xFF00FF, 0x00FFFF}));
}

TEST_F(MacroManagerTest, InsertRecordingCanBeUndoneOrKept) {
    const uint16_t aDown = KeyEventWord(a_.code, false), aUp = KeyEventWord(a_.code, true);
    Store({Macro("Alpha", {0xC001, 0xC002, 0xC003})});
    // Runs twice: Cancel on the insert page must leave the three stored delays as they were, and
    // Ok must splice the recording in before row 1.
    for (const bool keep : {false, true}) {
        MacroRecord record = Macro("Alpha", {});
        std::vector<uint16_t> stored;
        int page = -1, pageAfter = 0;
        Run(kSetupMacroManager, record, [&](TSkin& s) {
            window_.SelectRows({1}, 1);
            window_.ChooseInsertMode(0);  // record before the row
            page = window_.InsertPage();
            TSkin* insert = window_.InsertSkin(0);
            ASSERT_NE(insert, nullptr);
            ClickElement(*insert, "BUTTON_Start_Record");
            EXPECT_TRUE(window_.Recorder().recording);
            Type(kX11KeyA, 500, 550);
            ClickElement(*insert, keep ? "Ok" : "Cancel");
            // -1 means the insert page is closed, whichever of its buttons closed it.
            pageAfter = window_.InsertPage();
            stored = Events(TheMacroStore().records[0]);
            ClickElement(s, "Cancel");
        });
        EXPECT_EQ(page, 0);
        EXPECT_EQ(pageAfter, -1);
        // A is pressed at 500 and released at 550, which gives aDown, a 50 ms word 0xC032 and aUp,
        // placed between 0xC001 and 0xC002.
        if (keep)
            EXPECT_EQ(stored, (std::vector<uint16_t>{0xC001, aDown, 0xC032, aUp, 0xC002, 0xC003}));
        else
            EXPECT_EQ(stored, (std::vector<uint16_t>{0xC001, 0xC002, 0xC003}));
    }
}

TEST_F(MacroManagerTest, ImportRefusesADamagedFileAndTakesAnExportedOne) {
    Store({Macro("Alpha", {0xC001, 0xC002})});
    const QString exported = folder_.Path() + "alpha.macro";
    const QString damaged = folder_.Path() + "damaged.macro";
    MacroRecord record = Macro("Alpha", {});
    QStringList names;
    int afterDamaged = -1;
    Run(kSetupMacroManager, record, [&](TSkin& s) {
        // The file chooser returns chosenFile_ at each click, so setting it before a click picks
        // the file for that export or import.
        chosenFile_ = exported;
        ClickElement(s, "BUTTON_ExportMacro");
        QByteArray bytes = test::ReadAll(exported);
        ASSERT_EQ(bytes.size(), kMacroExportSize);
        // Flips bits in one byte of the exported copy. The import must refuse it, keep the store
        // at one macro, and report once through the plain-message handler with the file's name.
        bytes[40] = char(bytes[40] ^ 0x5A);
        test::WriteAll(damaged, bytes);
        chosenFile_ = damaged;
        ClickElement(s, "BUTTON_ImportMacro");
        afterDamaged = TheMacroStore().Count();
        chosenFile_ = exported;
        ClickElement(s, "BUTTON_ImportMacro");
        for (int i = 0; i < TheMacroStore().Count(); ++i)
            names << MacroName(TheMacroStore().records[static_cast<size_t>(i)]);
        ClickElement(s, "Cancel");
    });
    EXPECT_EQ(afterDamaged, 1);
    ASSERT_EQ(g_plainMessages.size(), 1);
    EXPECT_TRUE(g_plainMessages[0].contains("damaged.macro"));
    // The good file imports beside the macro it came from, so its clashing name gets the "#1"
    // suffix.
    EXPECT_EQ(names, QStringList({"Alpha", "Alpha#1"}));
    // Cancel: the file keeps what it had.
    EXPECT_EQ(MacroName(StoredFromFile(0)), "Alpha");
    EXPECT_EQ(TheMacroStore().Count(), 1);
}

// Without the mouse after the macro is made: Enter ends the renaming, the stop key starts and
// stops the recording and is never recorded, Enter saves; Escape leaves without saving.
TEST_F(MacroManagerTest, TheStopKeyRecordsAndEnterAndEscapeAnswer) {
    ASSERT_NE(a_.code, 0);
    constexpr int kX11Pause = 127;
    // Sent without a time stamp, unlike SendKey. Each press and release pair toggles recording and
    // adds no row.
    const auto pause = [&](QEvent::Type type) {
        QKeyEvent event(type, Qt::Key_Pause, Qt::NoModifier, kX11Pause, 0, 0);
        QWidget* target = QApplication::focusWidget();
        QApplication::sendEvent(target ? target : &window_, &event);
    };
    // QTest clicks go to the focused widget, so the first Return reaches the name edit and ends
    // the renaming.
    const auto key = [&](int k) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &window_, static_cast<Qt::Key>(k));
        QCoreApplication::processEvents();
    };
    MacroRecord record{};
    record.block = kMacroDefaultBlock;
    bool recorded = false;
    int result = Run(kSetupMacroManager, record, [&](TSkin& s) {
        ClickElement(s, "BUTTON_New");
        key(Qt::Key_Return);
        EXPECT_FALSE(window_.Renaming());
        ClickElement(s, "BUTTON_Delay_OFF");
        pause(QEvent::KeyPress);
        pause(QEvent::KeyRelease);
        // Read after the first press and release of the stop key, while recording should be on.
        recorded = window_.Recorder().recording;
        Type(kX11KeyA, 1000, 1080);
        pause(QEvent::KeyPress);
        pause(QEvent::KeyRelease);
        EXPECT_FALSE(window_.Recorder().recording);
        // With delays off, A's press and release give just two rows.
        EXPECT_EQ(window_.Rows().size(), 2u);
        key(Qt::Key_Return);
    });
    EXPECT_TRUE(recorded);
    EXPECT_EQ(result, TFormSetup::kResultOk);
    EXPECT_EQ(Events(StoredFromFile(0)),
              (std::vector<uint16_t>{KeyEventWord(a_.code, false), KeyEventWord(a_.code, true)}));

    // Second run: a new macro is made and its renaming is ended with Return, then Escape leaves
    // with kResultCancel. The file still holds only the macro saved by the first run.
    result = Run(kSetupMacroManager, record, [&](TSkin& s) {
        ClickElement(s, "BUTTON_New");
        key(Qt::Key_Return);
        key(Qt::Key_Escape);
    });
    EXPECT_EQ(result, TFormSetup::kResultCancel);
    TheMacroStore() = MacroStoreImage{};
    LoadMacroStore(false);
    EXPECT_EQ(TheMacroStore().Count(), 1);
}

TEST_F(MacroManagerTest, DeletingAsksFirstAndOnlySaveWritesTheFile) {
    Store({Macro("Alpha", {0xC001}), Macro("Beta", {0xC002})});
    MacroRecord record = Macro("Beta", {});
    // The first pass cancels, so the file keeps both macros, and StoredFromFile reloads them
    // before the next pass deletes Beta again.
    for (const bool save : {false, true}) {
        Run(kSetupMacroManager, record, [&](TSkin& s) {
            // Declining the question leaves the store untouched. Agreeing removes the selected
            // macro from the store and the list at once, but the file changes only on Ok.
            widgets_.answer = false;
            ClickElement(s, "BUTTON_Delete");
            EXPECT_EQ(TheMacroStore().Count(), 2);
            widgets_.answer = true;
            ClickElement(s, "BUTTON_Delete");
            EXPECT_EQ(TheMacroStore().Count(), 1);
            EXPECT_EQ(window_.MacroList()->count(), 1);
            ClickElement(s, save ? "Ok" : "Cancel");
        });
        // asked is cleared at the end of each pass, so index 0 is always this pass's first
        // question.
        EXPECT_EQ(widgets_.asked.value(0), LanguageText(141));
        StoredFromFile(0);
        EXPECT_EQ(TheMacroStore().Count(), save ? 1 : 2);
        widgets_.asked.clear();
    }
}

TEST_F(MacroManagerTest, SelectionNeedsAStoredMacroAndHandsBackItsRepeatMode) {
    MacroRecord record{};
    record.block = kMacroDefaultBlock;
    // With no stored macro the dialog returns cancel at once. inside() never runs, as inside_
    // shows, and the local timer in RunIn dies without firing.
    EXPECT_EQ(Run(kSetupMacroSelect, record, [](TSkin&) {}), TFormSetup::kResultCancel);
    EXPECT_FALSE(inside_);

    Store({Macro("Alpha", {0xC001}), Macro("Beta", {0xC002, 0xC003})});
    // The menu opened by "Macro Select" is answered with entry 1, which is Beta in the stored
    // order.
    widgets_.menuChoice = 1;
    const int result = Run(kSetupMacroSelect, record, [&](TSkin& s) {
        ClickElement(s, "Macro Select");
        // The handed-back record takes Beta's name and events, and "Repeat Break" leaves its
        // repeat count at 0.
        ClickElement(s, "Repeat Break");
        ClickElement(s, "Ok");
    });
    EXPECT_EQ(result, TFormSetup::kResultOk);
    EXPECT_EQ(MacroName(record), "Beta");
    EXPECT_EQ(Events(record), (std::vector<uint16_t>{0xC002, 0xC003}));
    EXPECT_EQ(record.block.RepeatCount(), 0);
}

TEST_F(MacroManagerTest, AMacroAddedOutsideShowsAtOnce) {
    Store({Macro("Alpha", {0xC001})});
    MacroRecord record = Macro("Alpha", {});
    int rowsBefore = -1, rowsAfter = -1, selected = -1;
    Run(kSetupMacroManager, record, [&](TSkin& s) {
        rowsBefore = window_.MacroList()->count();
        MacroRecord fromKeyboard = Macro("", {0xC007, 0xC008});
        // Adopted while the manager is open: the list grows at once, and the current row stays on
        // Alpha.
        AdoptDeviceMacro(fromKeyboard);
        rowsAfter = window_.MacroList()->count();
        selected = window_.MacroList()->currentRow();
        ClickElement(s, "Cancel");
    });
    EXPECT_EQ(rowsBefore, 1);
    EXPECT_EQ(rowsAfter, 2);
    EXPECT_EQ(selected, 0);
}

// Expected TintedPixel results for black, white and one mixed colour, checked channel by channel.
TEST(SelectionTintTest, ChannelsFollowTheTintFormula) {
    EXPECT_EQ(TintedPixel(qRgb(0, 0, 0)), qRgb(54, 66, 78));
    EXPECT_EQ(TintedPixel(qRgb(255, 255, 255)), qRgb(225, 237, 250));
    EXPECT_EQ(TintedPixel(qRgb(100, 0, 200)), qRgb(121, 66, 213));
}

}  // namespace
}  // namespace z310
