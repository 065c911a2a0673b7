// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QChar>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/clock.h"
#include "skin/skin_types.h"
#include "widgets/colour_picker.h"

class QAction;
class QMenu;

namespace z310 {

class TSkin;

// A single-line edit with centred text; one class serves both the ANSI and the Unicode use.
class TCenterEdit : public QLineEdit {
public:
    explicit TCenterEdit(QWidget* parent = nullptr);
    // Off: entering by Tab keeps the caret instead of selecting everything.
    void SetAutoSelect(bool on) { autoSelect_ = on; }
    bool AutoSelect() const { return autoSelect_; }

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    bool autoSelect_ = true;
};
using TTntCenterEdit = TCenterEdit;

using EditChangeCallback = std::function<void(QLineEdit* edit)>;
// Setting key to a null character drops the key press.
using EditKeyCallback = std::function<void(QLineEdit* edit, QChar& key)>;
using TimerTickCallback = std::function<void(Timer* timer)>;
using ColourCallback = std::function<void(QWidget* sender)>;

// The controls of one colour picker.
struct ColourPickerControls {
    TColourPanel* panel = nullptr;
    TColourTrackBar* bar = nullptr;
    TCenterEdit* red = nullptr;
    TCenterEdit* green = nullptr;
    TCenterEdit* blue = nullptr;
};

// The line of height lineHeight centred vertically in rect (what edits over elements show).
SkinRect CentreTextLine(const SkinRect& rect, int lineHeight);

// Hides every visible edit, list, colour panel and colour track bar of the form.
void HideOverlayControls(QWidget* form);

// Appends an item with its tag (QAction::data).
QAction* AddMenuItem(QMenu* menu, const QString& caption, int tag);
// Caption and default (bold) mark of an item; nothing when index is out of range.
void SetMenuItemCaption(QMenu* menu, int index, const QString& caption, bool isDefault);

// Real controls laid over skin elements, created on demand into slots the callers keep.
// Each creation does nothing when its slot is filled and returns whether the slot holds a
// control. Controls belong to their owner form (the main window when none is given).
class ControlFactory {
public:
    static constexpr int kMaxEntries = 256;

    explicit ControlFactory(QWidget* mainWindow);
    ~ControlFactory();
    ControlFactory(const ControlFactory&) = delete;
    ControlFactory& operator=(const ControlFactory&) = delete;

    // The face overlay controls take (the main window's interface font).
    void SetFontFace(const QString& face) { fontFace_ = face; }
    const QString& FontFace() const { return fontFace_; }

    bool CreatePopupMenu(QMenu*& slot, QWidget* owner = nullptr);
    bool CreateTextEdit(QLineEdit*& slot, bool readOnly, QWidget* owner = nullptr,
                        EditChangeCallback onChange = {}, EditKeyCallback onKey = {},
                        int maxLength = 0);
    bool CreateCentredEdit(TCenterEdit*& slot, bool readOnly, QWidget* owner = nullptr,
                           EditChangeCallback onChange = {}, EditKeyCallback onKey = {},
                           int maxLength = 0);
    // A centred edit taking only digits and control characters.
    bool CreateNumberEdit(TCenterEdit*& slot, bool readOnly, QWidget* owner = nullptr,
                          EditChangeCallback onChange = {}, int maxLength = 0);
    bool CreateTimer(Timer*& slot, int intervalMs, QWidget* owner = nullptr,
                     TimerTickCallback onTick = {}, bool enabled = true);
    // onEditChange gets the red, green or blue edit after its text was clamped to 0..255.
    bool CreateColourPicker(ColourPickerControls& slot, ColourCallback onColour = {},
                            QWidget* owner = nullptr, EditChangeCallback onEditChange = {});

    // Colours are 0x00BBGGRR; kNoColour leaves that colour as it is.
    void PlaceControl(const SkinRect& rect, QWidget* control, bool focus, uint32_t textColour,
                      uint32_t backColour);
    bool PlaceOnElement(TSkin* skin, const QString& element, QWidget* control, bool focus,
                        uint32_t textColour = kNoColour, uint32_t backColour = kNoColour);
    // Background read from the skin's composed picture at the text rectangle's left-top
    // plus (sampleX, sampleY).
    bool PlaceOnElementSampled(TSkin* skin, const QString& element, QWidget* control, int sampleX,
                               int sampleY, bool focus);

    int PopupMenuCount() const { return static_cast<int>(menus_.size()); }
    int TextEditCount() const { return static_cast<int>(textEdits_.size()); }
    int CentredEditCount() const { return static_cast<int>(centredEdits_.size()); }
    int TimerCount() const { return static_cast<int>(timers_.size()); }
    int ColourPickerCount() const { return static_cast<int>(pickers_.size()); }

private:
    struct EditEntry {
        QPointer<QLineEdit> edit;
        EditChangeCallback onChange;
        EditKeyCallback onKey;
    };
    struct TimerEntry {
        std::unique_ptr<Timer> timer;
        TimerTickCallback onTick;
    };
    struct PickerEntry {
        ColourPickerControls controls;
        ColourCallback onColour;
        EditChangeCallback onEditChange;
    };
    class KeyFilter;

    QWidget* OwnerOr(QWidget* owner) const { return owner ? owner : mainWindow_.data(); }
    void SetUpEdit(QLineEdit* edit, bool readOnly, int maxLength);
    void Attach(std::vector<EditEntry>& table, QLineEdit* edit);
    EditEntry* FindEdit(QLineEdit* edit);
    void OnEditChange(QLineEdit* edit);
    // False drops the key.
    bool OnEditKey(QLineEdit* edit, QChar& key);
    void ClampColourEdit(QLineEdit* edit);

    QPointer<QWidget> mainWindow_;
    QString fontFace_;
    std::unique_ptr<KeyFilter> keyFilter_;
    // Stops the factory's timers when their owner goes; dropped with the factory.
    QObject context_;
    bool clamping_ = false;
    std::vector<QPointer<QMenu>> menus_;
    std::vector<EditEntry> textEdits_;
    std::vector<EditEntry> centredEdits_;
    std::vector<TimerEntry> timers_;
    std::vector<PickerEntry> pickers_;
};

}  // namespace z310
