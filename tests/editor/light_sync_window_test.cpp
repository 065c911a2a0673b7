// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "editor/light_sync_window.h"

#include <QMenu>
#include <QtTest/QTest>

#include "base/le.h"
#include "editor_fixture.h"
#include "skin/skin_button.h"
#include "widgets/colour_picker.h"

namespace z310 {
namespace {

namespace ls = light_sync;

// Sent records one call of the send hook: whether a record pointer came with it, the mode, flag
// and kind bit, and the record's colour read little-endian at kColour (0 when there is no record).
struct Sent {
    bool withRecord;
    int mode, flag, kindBit;
    uint32_t colour;
};

class LightSyncWindowTest : public test::EditorTest<TFormLightSync> {
protected:
    LightSyncWindowTest() {
        // The hook is set in the constructor, so the preview sent while the window opens is
        // captured too.
        form_->SetSend([this](const uint8_t* record, int mode, int flag, int kindBit) {
            sent_.push_back({record != nullptr, mode, flag, kindBit,
                             record ? GetLe32(record + ls::kColour) : 0});
        });
    }
    // kinds is passed as the mask of present device kinds. With the default 1, only the keyboard
    // icon is enabled.
    int Open(const std::function<void(TSkin&)>& inside, uint32_t kinds = 1) {
        return Run([&] { return form_->Open("skin_synchronize.ini", record_, kinds); }, inside);
    }
    // Every menu action whose data equals tag is triggered. A tag with no matching action triggers
    // nothing.
    void ChooseEffect(int tag) {
        for (QAction* a : form_->EffectMenu()->actions())
            if (a->data().toInt() == tag) a->trigger();
    }
    static uint32_t SwatchOf(TSkin& s, const char* name) { return s.FindButton(name)->swatchColor; }
    // The colour choice counts as shown only when the panel, the bar and the red edit are all
    // visible and the red edit is enabled.
    bool ColourControlsShown() const {
        const ColourPickerControls& c = form_->Picker();
        return c.panel->isVisible() && c.bar->isVisible() && c.red->isVisible() &&
               c.red->isEnabled();
    }

    // The window edits record_ in place. The tests compare it with DefaultLightSync() to see
    // whether Ok wrote it or Cancel left it alone.
    LightSyncRecord record_ = DefaultLightSync();
    std::vector<Sent> sent_;
};

// The expected opening preview carries the record with mode 0, flag 1 and kind bit -1. Clicking
// the keyboard icon sends a second preview with kind bit 0, and Ok leaves 1 in the record's kind
// mask.
TEST_F(LightSyncWindowTest, OpeningPreviewsToAllKindsAndOnlyPresentKindsAreEnabled) {
    bool keyboard = false, mouse = true, hub = true;
    Open([&](TSkin& s) {
        keyboard = s.IsEnabled("Device Icon Keyboard");
        mouse = s.IsEnabled("Device Icon Mouse");
        hub = s.IsEnabled("Device Icon Hub");
        EXPECT_EQ(CaptionOf(s, "Caption Title"), LanguageText(182));
        EXPECT_EQ(CaptionOf(s, "Light Effect Select"), LanguageText(128));  // default Breathe
        // The edit shows the colour as RRGGBB. The stored value keeps red in the low byte and blue
        // in the high byte, so the record's blue appears in swatches as 0xFF0000.
        EXPECT_EQ(CaptionOf(s, "rgb_edit"), "0000FF");
        ClickElement(s, "Device Icon Keyboard");
        ClickElement(s, "Ok");
    });
    EXPECT_TRUE(keyboard);
    EXPECT_FALSE(mouse);
    EXPECT_FALSE(hub);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_TRUE(sent_[0].withRecord);
    EXPECT_EQ(sent_[0].mode, 0);
    EXPECT_EQ(sent_[0].flag, 1);
    EXPECT_EQ(sent_[0].kindBit, -1);
    EXPECT_EQ(sent_[1].kindBit, 0) << "an icon previews to its own kind";
    EXPECT_EQ(GetLe32(record_.data() + ls::kKindMask), 1u);
}

TEST_F(LightSyncWindowTest, ColourfulCycleHidesTheColourChoiceAndBreatheBringsItBack) {
    Open([&](TSkin& s) {
        EXPECT_TRUE(ColourControlsShown());
        // Tag 2 hides the colour controls and blanks the swatches. Tag 1 brings them back with the
        // user slot and current colour restored.
        ChooseEffect(2);
        EXPECT_FALSE(ColourControlsShown());
        EXPECT_EQ(SwatchOf(s, "UserDef1"), kNoColour);
        EXPECT_EQ(SwatchOf(s, "current color"), kNoColour);
        ChooseEffect(1);
        EXPECT_TRUE(ColourControlsShown());
        EXPECT_EQ(SwatchOf(s, "UserDef1"), 0x0000FFu);       // red
        EXPECT_EQ(SwatchOf(s, "current color"), 0xFF0000u);  // the record's blue
        EXPECT_EQ(form_->Picker().blue->text(), "255");
        // "Led RGB Mode" hides the colour choice again but keeps the speed track bar enabled.
        ClickElement(s, "Led RGB Mode");
        EXPECT_FALSE(ColourControlsShown());
        EXPECT_TRUE(s.IsEnabled("Light Speed TrackBar"));
        ClickElement(s, "Cancel");
    });
    // Cancel's last preview carries no record and kind bit -1.
    EXPECT_EQ(sent_.back().withRecord, false);
    EXPECT_EQ(sent_.back().kindBit, -1);
    EXPECT_EQ(record_, DefaultLightSync()) << "cancel returns the record unchanged";
}

// Typing "300" into the red edit is clamped to 255, giving 0xFF00FF with the default blue. Typing
// "12" gives 0xFF000C. The red slider follows the low byte.
TEST_F(LightSyncWindowTest, TypingIntoAChannelEditClampsAndFollowsTheSlider) {
    const struct {
        const char* typed;
        const char* shown;
        uint32_t colour;
    } cases[] = {{"300", "255", 0xFF00FFu}, {"12", "12", 0xFF000Cu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The preview list and record_ are reset around each row, because Ok writes the colour
        // into record_.
        sent_.clear();
        QString shown;
        const int answer = Open([&](TSkin& s) {
            QLineEdit* red = form_->Picker().red;
            red->setFocus();
            red->selectAll();
            QTest::keyClicks(red, c.typed);
            shown = red->text();
            EXPECT_EQ(s.FindButton("red")->sliderPosition, int(c.colour & 0xFF));
            ClickElement(s, "Ok");
        });
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(GetLe32(record_.data() + ls::kColour), c.colour);
        EXPECT_EQ(sent_.back().colour, c.colour);
        record_ = DefaultLightSync();
    }
}

// The user slot is clicked with Ctrl held, through a move, a press and a release at its centre.
// This stores the current green into UserDef3, which is slot 2 (offset 2 * kColourBytes), and
// sends no preview.
TEST_F(LightSyncWindowTest, CtrlClickStoresTheCurrentColourInAUserSlot) {
    size_t sentBefore = 0;
    Open([&](TSkin& s) {
        ClickElement(s, "UserDef4");  // green becomes the current colour
        sentBefore = sent_.size();
        const QPoint at = CentreOf(s, "UserDef3");
        test::Move(s, at);
        test::Press(s, at, Qt::ControlModifier);
        test::Release(s, at, Qt::ControlModifier);
        EXPECT_EQ(sent_.size(), sentBefore) << "no preview for storing a user colour";
        ClickElement(s, "Ok");
    });
    EXPECT_EQ(GetLe32(record_.data() + ls::kUserColours + 2 * ls::kColourBytes), 0x00FF00u);
    EXPECT_EQ(GetLe32(record_.data() + ls::kColour), 0x00FF00u);
}

TEST_F(LightSyncWindowTest, AppendToUserFillsTheCheckedOrFirstEmptySlot) {
    // Slot 5 is given 0xFFFFFFFF and SealLightSync is called on the record before the window
    // opens. The first "AppendToUser" then checks UserDef6, which is that slot.
    PutLe32(record_.data() + ls::kUserColours + 5 * ls::kColourBytes, 0xFFFFFFFFu);
    SealLightSync(record_);
    Open([&](TSkin& s) {
        ClickElement(s, "AppendToUser");
        EXPECT_TRUE(s.IsChecked("UserDef6"));
        // Once UserDef2 is checked, the second append writes the panel's colour into slot 1
        // instead of seeking another slot.
        ClickElement(s, "UserDef2");  // orange, checked
        form_->Picker().panel->SetColour(0x123456);
        form_->Picker().panel->onColourChanged(form_->Picker().panel);
        ClickElement(s, "AppendToUser");
        ClickElement(s, "Ok");
    });
    // Slot 5 received the colour current at the first append (blue, 0xFF0000). Slot 1 received the
    // later panel colour, which is also the record's final colour.
    EXPECT_EQ(GetLe32(record_.data() + ls::kUserColours + 5 * ls::kColourBytes), 0xFF0000u);
    EXPECT_EQ(GetLe32(record_.data() + ls::kUserColours + 1 * ls::kColourBytes),
              GetLe32(record_.data() + ls::kColour));
}

// Three panel changes 50 ms apart send nothing. Only 100 ms after the last change does one preview
// go out, carrying the current colour and clearing the pending flag.
TEST_F(LightSyncWindowTest, PanelChangesCollapseIntoOnePreviewAfter100Ms) {
    Open([&](TSkin& s) {
        const size_t before = sent_.size();
        TColourPanel* panel = form_->Picker().panel;
        for (uint32_t c : {0x101010u, 0x202020u, 0x303030u}) {
            panel->SetColour(c);
            panel->onColourChanged(panel);
            clock_.clock().Advance(50);
        }
        EXPECT_EQ(sent_.size(), before) << "still dragging";
        EXPECT_TRUE(form_->PreviewPending());
        clock_.clock().Advance(100);
        EXPECT_EQ(sent_.size(), before + 1);
        EXPECT_EQ(sent_.back().colour, form_->CurrentColour());
        EXPECT_FALSE(form_->PreviewPending());
        ClickElement(s, "Cancel");
    });
    // Cancel still ends with a record-less preview and leaves record_ unchanged.
    EXPECT_FALSE(sent_.back().withRecord) << "cancel hands the devices back their lighting";
    EXPECT_EQ(record_, DefaultLightSync());
}

}  // namespace
}  // namespace z310
