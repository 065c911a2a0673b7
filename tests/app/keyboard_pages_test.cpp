// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/keyboard_pages.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "app/key_function_menu.h"
#include "app/keyboard_picture.h"
#include "device/class_device5294.h"
#include "lang/language.h"
#include "model/backlight.h"
#include "model/key_caption.h"
#include "model/key_names.h"
#include "model/profile_store.h"
#include "platform/x11/repeat_rate.h"
#include "program_fixture.h"
#include "shell/startup.h"
#include "sim/keyboard_firmware.h"
#include "skin/skin_button.h"

namespace z310 {
namespace {

namespace sb = settings_block;

// The desktop's key repeat as the pages set it.
class FakeRepeat final : public RepeatRate {
public:
    bool Available() const override { return true; }
    // Read hands back the last values written, starting from a 500 ms delay and a 33 ms interval,
    // so the pages read back exactly what they set.
    bool Read(int* delay, int* interval) override {
        *delay = delayMs;
        *interval = intervalMs;
        return true;
    }
    // Write records both values and counts each call in writes; the third argument is ignored.
    bool Write(int delay, int interval, bool) override {
        delayMs = delay;
        intervalMs = interval;
        ++writes;
        return true;
    }
    int delayMs = 500, intervalMs = 33, writes = 0;
};

class KeyboardPagesTest : public test::ProgramWindowTest {
protected:
    // The fake is installed before the base setup runs, so anything that setup does with the
    // repeat rate already reaches it.
    void SetUp() override {
        SetRepeatRate(&repeat_);
        ProgramWindowTest::SetUp();
        // The current device must be an open TClassDevice5294; an ASSERT failing here ends SetUp
        // and the test with it.
        keyboard_ = dynamic_cast<TClassDevice5294*>(Registry().Current());
        ASSERT_TRUE(keyboard_ && keyboard_->IsOpen());
        // The virtual firmware exposes what it previews and what its memory holds, which the tests
        // compare separately.
        firmware_ = SimulatedKeyboardFirmware();
        ASSERT_TRUE(firmware_);
        form_.ShowWindow();
        QApplication::setActiveWindow(&form_);
    }
    // The base teardown runs while the fake is still installed; the pointer is cleared afterwards,
    // before the member repeat_ goes away.
    void TearDown() override {
        ProgramWindowTest::TearDown();
        SetRepeatRate(nullptr);
    }
    KeyboardPages& Pages() { return form_.Pages(); }
    // The page is shown before its skin is returned, so the clicks that follow act on the page in
    // view.
    TSkin& Page(int i) {
        form_.ShowPage(i);
        return *Pages().Page(i);
    }
    // Looks up the store by keyboard_->editProfile on every call, so it always returns the record
    // currently being edited.
    ProfileRecord& Edited() { return TheProfileStore()[size_t(keyboard_->editProfile)]; }
    // A real click through the skin's mouse logic at the element's centre.
    void Click(TSkin& skin, const QString& name, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const TSkinButton* b = skin.FindButton(name);
        // ASSERT_TRUE here returns from Click only; the test itself goes on after reporting the
        // missing name.
        ASSERT_TRUE(b) << name.toStdString();
        QApplication::setActiveWindow(&form_);  // as a user's click makes it
        // Integer centre of the element's rectangle: left 10 and right 31 give x = 20.
        const QPoint at((b->body.rect.left + b->body.rect.right) / 2,
                        (b->body.rect.top + b->body.rect.bottom) / 2);
        // Three calls at one point with the flag false, true, then false: the skin's mouse logic
        // gets the same sequence a real press and release produce.
        skin.HandleImageMouse(at.x(), at.y(), at, false, mods);
        skin.HandleImageMouse(at.x(), at.y(), at, true, mods);
        skin.HandleImageMouse(at.x(), at.y(), at, false, mods);
    }
    // Picks the item with the tag from the next popup menu, as a user does with the keys.
    void ChooseNextPopupItem(int tag) {
        // Must be called before the click that opens the menu: the zero timer fires only once the
        // popup's own event loop is running, so the lambda finds the menu active. An ASSERT inside
        // it returns from the lambda, not from the test.
        QTimer::singleShot(0, [tag] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            for (QAction* a : menu->actions())
                if (a->data().isValid() && a->data().toInt() == tag) menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
        });
    }
    // The position is set first and the slider's event fired afterwards, so the page's handler
    // reads the new position.
    void Slide(TSkin& page, const char* slider, int position) {
        page.SetSliderPosition(slider, position);
        page.FireEvent(slider);
    }

    FakeRepeat repeat_;
    TClassDevice5294* keyboard_ = nullptr;
    sim::KeyboardFirmware* firmware_ = nullptr;
};

// Swatches are numbered from 1 and colours from 0: "Basic Color3" stores 2. The choice is only
// previewed until Apply writes it to memory and to the active profile file.
TEST_F(KeyboardPagesTest, ASwatchPreviewsAndApplyStoresIt) {
    TSkin& page = Page(1);
    Click(page, "Basic Color3");
    EXPECT_EQ(Edited().settingsBlock[sb::kBasicColour], 2);
    EXPECT_TRUE(firmware_->Previewing());
    EXPECT_EQ(firmware_->ShownSettings()[sb::kBasicColour], 2);
    EXPECT_TRUE(page.IsChecked("Basic Color3"));
    EXPECT_FALSE(page.IsChecked("Basic Color9"));
    // Before Apply the keyboard's memory must not hold the choice yet; only the preview shows it.
    EXPECT_NE(firmware_->GetMemory()[sb::kBasicColour], 2);
    Click(*form_.MainSkin(), "Apply");
    EXPECT_EQ(firmware_->GetMemory()[sb::kBasicColour], 2);
    ProfileRecord saved;
    ASSERT_TRUE(ParseProfileFile(
        std::span(
            reinterpret_cast<const uint8_t*>(
                test::ReadAll(TClassDevice5294::ProfileFile(keyboard_->activeProfile)).constData()),
            ProfileRecord::kSize),
        saved));
    EXPECT_EQ(saved.settingsBlock[sb::kBasicColour], 2);
}

TEST_F(KeyboardPagesTest, TheEffectMenuChoosesAnEffect) {
    TSkin& page = Page(1);
    // Queued before the click, because the click opens the menu. Tag 9 is expected to end up as
    // effect group 4 with variant 1.
    ChooseNextPopupItem(9);  // "Starry"
    Click(page, "Backlight Effect");
    EXPECT_EQ(Edited().settingsBlock[sb::kEffectGroup], 4);
    // Each group's variant is stored at kEffectVariants plus the group number, so group 4's
    // variant is read at kEffectVariants + 4.
    EXPECT_EQ(Edited().settingsBlock[sb::kEffectVariants + 4], 1);
    EXPECT_EQ(page.FindButton("Backlight Effect")->caption, LanguageText(279));
    EXPECT_EQ(firmware_->ShownSettings()[sb::kEffectGroup], 4);

    // An effect without colour disables and unchecks all nine swatches, while Speed stays enabled.
    ChooseNextPopupItem(12);  // "Hundreds of flowers": no colour
    Click(page, "Backlight Effect");
    for (int i = 1; i <= 9; ++i) {
        const QString swatch = QStringLiteral("Basic Color%1").arg(i);
        EXPECT_FALSE(page.IsEnabled(swatch)) << i;
        EXPECT_FALSE(page.IsChecked(swatch)) << i;
    }
    EXPECT_TRUE(page.IsEnabled("Speed"));
}

TEST_F(KeyboardPagesTest, CustomModePaintsTheClickedKeys) {
    TSkin& page = Page(1);
    TSkin& picture = *Pages().PictureSkin();
    Click(page, "LightEffect UserMode");
    ASSERT_EQ(Edited().settingsBlock[sb::kCustomLighting], 1);
    EXPECT_FALSE(page.IsEnabled("Speed"));
    // With no key selected, a swatch only sets the paint colour: swatch 4 gives paintColour 3.
    Click(page, "Basic Color4");  // paint colour 3, nothing selected yet
    EXPECT_EQ(Edited().paintColour, 3);

    // Key name, then LED position, then colour map entry. A negative position would mean the key
    // has no place in the map.
    const int esc = KeyNameIndex("KEY_ESC");
    const int position = keyboard_->ledLayout.KeyPosition(esc);
    ASSERT_GE(position, 0);
    const int entry = ColourMapEntry(position);
    // The entry is cleared first, so the click is known to light the key rather than darken it.
    Edited().colourMap[size_t(entry)] = 0;
    Click(picture, "KEY_ESC");
    // A lit entry holds paintColour + 1 (3 + 1 = 4); 0 means dark.
    EXPECT_EQ(Edited().colourMap[size_t(entry)], 4);
    EXPECT_EQ(firmware_->ShownColourMap()[size_t(entry)], 4);
    Click(picture, "KEY_ESC");  // a lit key goes dark
    EXPECT_EQ(Edited().colourMap[size_t(entry)], 0);

    // Ctrl selects; a swatch then paints the selection, with Ctrl it clears it.
    Click(picture, "KEY_A", Qt::ControlModifier);
    Click(picture, "KEY_S", Qt::ControlModifier);
    const int a = ColourMapEntry(keyboard_->ledLayout.KeyPosition(KeyNameIndex("KEY_A")));
    const int s = ColourMapEntry(keyboard_->ledLayout.KeyPosition(KeyNameIndex("KEY_S")));
    // With keys selected, a swatch paints every one of them: swatch 2 stores colour 1 + 1 = 2 in
    // both entries.
    Click(page, "Basic Color2");
    EXPECT_EQ(Edited().colourMap[size_t(a)], 2);
    EXPECT_EQ(Edited().colourMap[size_t(s)], 2);
    EXPECT_EQ(firmware_->ShownColourMap()[size_t(s)], 2);
    Click(page, "Basic Color2", Qt::ControlModifier);
    EXPECT_EQ(Edited().colourMap[size_t(a)], 0);
    Click(page, "Basic Color9");  // unlit: dark grey in custom mode
    EXPECT_FALSE(page.FindButton("Basic Color9")->rainbow);

    // Back in effects mode the picture's keys are disabled and unchecked, paintFlags is cleared,
    // and swatch 9 shows its rainbow look again.
    Click(page, "LightEffect");  // back to effects: the keys take no paint
    EXPECT_FALSE(picture.IsEnabled("KEY_A"));
    EXPECT_FALSE(picture.IsChecked("KEY_A"));
    EXPECT_EQ(keyboard_->paintFlags, 0);
    EXPECT_TRUE(page.FindButton("Basic Color9")->rainbow);
}

TEST_F(KeyboardPagesTest, PerformanceAndGameModeSettings) {
    TSkin& performance = Page(0);
    Click(performance, "Key Game Mode");
    EXPECT_EQ(Edited().settingsBlock[sb::kRollover], 1);
    EXPECT_EQ(firmware_->ShownSettings()[sb::kRollover], 1);
    Click(performance, "Key Std Mode");
    EXPECT_EQ(firmware_->ShownSettings()[sb::kRollover], 0);

    // Repeat sliders: the caption and the desktop follow, the keyboard hears nothing.
    const auto settingsBefore = firmware_->ShownSettings();
    Slide(performance, "Repeat Delay", 3);
    Slide(performance, "Repeat Speed", 15);
    EXPECT_EQ(Edited().RepeatDelay(), 3);
    EXPECT_EQ(Edited().RepeatSpeed(), 15);
    // For these slider steps, delay 3 is captioned "1.00 Sec." and speed 15 is captioned "15.81
    // T/S.".
    EXPECT_TRUE(performance.FindButton("Repeat Delay Caption")->caption.endsWith("...1.00 Sec."));
    EXPECT_TRUE(performance.FindButton("Repeat Speed Caption")->caption.endsWith("...15.81 T/S."));
    // The fake desktop receives the millisecond values that RepeatDelayMs and RepeatIntervalMs
    // derive from the slider steps.
    EXPECT_EQ(repeat_.delayMs, RepeatDelayMs(3));
    EXPECT_EQ(repeat_.intervalMs, RepeatIntervalMs(15));
    EXPECT_EQ(firmware_->ShownSettings(), settingsBefore);

    TSkin& assignment = Page(2);
    Click(assignment, "G Mode On");
    Click(assignment, "G Mode Option Dis Alt_F4");
    Click(assignment, "G Mode Option Swap WASD");
    EXPECT_EQ(Edited().settingsBlock[sb::kGameMode], 1);
    // With both options on the byte is 0x44. Turning Dis Alt_F4 off leaves 0x40, so that option
    // contributes 0x04 and Swap WASD contributes 0x40.
    EXPECT_EQ(Edited().settingsBlock[sb::kGameModeOptions], 0x44);
    Click(assignment, "G Mode Option Dis Alt_F4");
    EXPECT_EQ(firmware_->ShownSettings()[sb::kGameModeOptions], 0x40);
    const auto before = Edited().settingsBlock;
    // This option is shown as checked but changes no byte of the settings block.
    Click(assignment, "G Mode Option Dis win");
    EXPECT_EQ(Edited().settingsBlock, before);
    EXPECT_TRUE(assignment.IsChecked("G Mode Option Dis win"));
}

TEST_F(KeyboardPagesTest, TheKeyMenuSetsAKeyAndItsCaption) {
    TSkin& page = Page(2);
    Edited().macroKeys[0].block = DefaultBlock(KeyFunctionItem::Copy);
    // The record was changed directly, so the page is refreshed by hand before its captions are
    // checked.
    Pages().RefreshPages(2);
    EXPECT_EQ(page.FindButton("Macro Button1")->caption, "Copy");
    ChooseNextPopupItem(static_cast<int>(KeyFunctionItem::KeyDisabled));
    Click(page, "Macro Button1");
    EXPECT_EQ(Edited().macroKeys[0].block, DefaultBlock(KeyFunctionItem::KeyDisabled));
    // A disabled key is captioned with the kButtonOffText string, except on key 7, which gets an
    // empty caption for the same function.
    EXPECT_EQ(page.FindButton("Macro Button1")->caption, LanguageText(kButtonOffText));
    ChooseNextPopupItem(static_cast<int>(KeyFunctionItem::KeyDisabled));
    Click(page, "Macro Button7");
    EXPECT_EQ(page.FindButton("Macro Button7")->caption, QString());
}

TEST_F(KeyboardPagesTest, SwitchingTheLanguageRefillsTheEffectMenuFirst) {
    Page(1);
    form_.SetLanguage(kLanguageBrazilianPortuguese);
    // Both expected captions are looked up after the switch, in the new language.
    const BacklightEffect& e = kBacklightEffects[size_t(CurrentEffectEntry(Edited()))];
    EXPECT_EQ(Pages().Page(1)->FindButton("Backlight Effect")->caption, LanguageText(e.text));
    // The menu's first entry already carries text 266 in the new table.
    EXPECT_EQ(Pages().EffectMenu()->actions()[0]->text(), LanguageText(266));
}

}  // namespace
}  // namespace z310
