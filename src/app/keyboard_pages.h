// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <memory>

#include "device/keyboard_ui.h"

class QLineEdit;
class QMenu;
class QWidget;

namespace z310 {

class TForm1;
struct ColourPickerControls;
struct ProfileRecord;
class SkinKeyboardPicture;
class TSkin;
class TSkinButton;
class TClassDevice5294;

// The keyboard's three pages inside the main window and the keyboard picture on the
// backlight page: built from their description files, texts in the active language, the
// edited profile's values shown, and every click turned into a change of the edited
// profile and a live preview.
class KeyboardPages final : public KeyboardUi {
public:
    explicit KeyboardPages(TForm1& form);
    ~KeyboardPages() override;

    int BuildPages(TClassDevice5294& device, const QString& skinFolder, QWidget* owner, int left,
                   int top) override;
    void ApplyLanguage() override;
    void RefreshPages() override { RefreshPages(-1); }
    // part -1 all, 0 performance, 1 backlight, 2 assignment.
    void RefreshPages(int part);
    void SetUiBusy(bool busy) override;
    bool MainWindowVisible() const override;
    void PostKeyAction(const TClassDevice& device, uint8_t action) override;
    void PlaceRepeatTestField() override;
    void RefreshBacklightPage() override;
    bool LedViewWanted(const TClassDevice& device) const override;
    // A page of the device, and with it the keyboard picture, is in front of a visible and
    // active window.
    bool LedViewPossible(const TClassDevice& device) const override;
    KeyboardPicture* Picture() override;
    void SetProgramSwitchActive(bool active, bool remember) override;

    TSkin* Page(int index) const;
    TSkin* PictureSkin() const { return picture_.get(); }
    QMenu* EffectMenu() const { return effectMenu_; }
    QLineEdit* RepeatTestField() const { return repeatTestField_; }
    const ColourPickerControls& ColourControls() const { return *colourControls_; }

private:
    // A page's element, or with numbered set every element named it followed by a number.
    struct Click {
        int page;
        const char* element;
        bool numbered;
        void (KeyboardPages::*handler)(TSkinButton& element);
    };
    static const Click kClicks[];

    void SetUpPerformance(TSkin& page);
    void SetUpBacklight(TSkin& page);
    // The keyboard picture over the backlight page's "Keyboard Pos", none without it.
    std::unique_ptr<TSkin> BuildPicture(TSkin& page, const QString& skinFolder, QWidget* owner,
                                        int left, int top);
    void SetUpAssignment(TSkin& page);
    void FillEffectMenu();
    void OnPageEvent(int page, TSkinButton* element);
    ProfileRecord* Edited() const;
    void Preview(int part);

    // Performance page (keyboard_pages_settings.cpp).
    void OnRollover(TSkinButton& element);
    void OnRepeatDelay(TSkinButton& element);
    void OnRepeatSpeed(TSkinButton& element);
    void RefreshRepeat();
    void ApplyRepeatToDesktop();
    // Assignment page.
    void OnGameMode(TSkinButton& element);
    void OnGameOption(TSkinButton& element);
    void OnMacroButton(TSkinButton& element);
    void RefreshGameMode();
    void RefreshKeyCaption(int key);

    // Backlight page (keyboard_pages_backlight.cpp).
    void OnEffectButton(TSkinButton& element);
    void OnLightMode(TSkinButton& element);
    void OnBrightness(TSkinButton& element);
    void OnSpeed(TSkinButton& element);
    // A slider's level into a settings byte, marked as the user's.
    void SetLightingLevel(int setting, int level, int maximum);
    void OnSwatch(TSkinButton& element);
    void OnPictureKey(TSkinButton* element);
    void OnColourEdit(QLineEdit* edit);
    void OnPanelColour();
    void ShowColourControls(bool show);
    void ShowPreviewColour(uint32_t colour);

    TForm1& form_;
    // The native controls the pages lay over their elements.
    QLineEdit* repeatTestField_ = nullptr;
    QMenu* effectMenu_ = nullptr;
    std::unique_ptr<ColourPickerControls> colourControls_;
    TClassDevice5294* device_ = nullptr;
    TSkin* pages_[3] = {};
    std::unique_ptr<TSkin> picture_;
    std::unique_ptr<SkinKeyboardPicture> paintable_;
    // The slider positions last applied from the edited profile.
    int repeatDelay_ = 1;
    int repeatSpeed_ = 31;
};

}  // namespace z310
