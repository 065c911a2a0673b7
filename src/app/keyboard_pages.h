#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "device/keyboard_ui.h"

class QLineEdit;
class QMenu;
class QWidget;

namespace z310 {

class ControlFactory;
struct ColourPickerControls;
class TSkin;
class TSkinButton;
class TClassDevice5294;

// The keyboard's three pages inside the main window and the keyboard picture on the
// backlight page: built from their description files, texts in the active language, and
// the edited profile's values shown.
class KeyboardPages final : public KeyboardUi {
public:
    // The main window's lock, for the transfers that take it.
    KeyboardPages(std::function<void(bool)> setUiBusy, QWidget* window, ControlFactory& factory);
    ~KeyboardPages() override;

    int BuildPages(TClassDevice5294& device, const QString& skinFolder, QWidget* owner, int left,
                   int top) override;
    void ApplyLanguage() override;
    void RefreshPages() override;
    void SetUiBusy(bool busy) override;
    void PlaceRepeatTestField() override;
    void RefreshBacklightPage() override;
    bool MainWindowVisible() const override;
    // A page of the device, and with it the keyboard picture, is in front of a visible window.
    bool LedViewPossible(const TClassDevice& device) const override;

    TSkin* Page(int index) const;
    TSkin* PictureSkin() const { return picture_.get(); }
    // The keys and indicators the LED view paints; none until the picture takes paint, and
    // without it the LED timer has nothing to show and stays asleep.
    KeyboardPicture* Picture() override { return paintable_; }

private:
    void SetUpPerformance(TSkin& page);
    void SetUpBacklight(TSkin& page);
    // The keyboard picture over the backlight page's "Keyboard Pos", none without it.
    std::unique_ptr<TSkin> BuildPicture(TSkin& page, const QString& skinFolder, QWidget* owner,
                                        int left, int top);
    void SetUpAssignment(TSkin& page);
    // Page clicks go to the keyboard's page handlers.
    void OnPageEvent(int page, TSkinButton* element);

    std::function<void(bool)> setUiBusy_;
    QWidget* window_;
    ControlFactory& factory_;
    // The native controls the pages lay over their elements.
    QLineEdit* repeatTestField_ = nullptr;
    QMenu* effectMenu_ = nullptr;
    std::unique_ptr<ColourPickerControls> colourControls_;
    TClassDevice5294* device_ = nullptr;
    TSkin* pages_[3] = {};
    std::unique_ptr<TSkin> picture_;
    KeyboardPicture* paintable_ = nullptr;
};

}  // namespace z310
