// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "skin/skin_types.h"

namespace z310 {

class TSkin;

// The element whose caption is its window's title.
inline const QString kTitleElement = QStringLiteral("Caption Title");

// A rectangle of an element with its mouse flags.
struct SkinPart {
    SkinRect rect;
    bool hot = false;       // the mouse is over it
    bool pressed = false;   // the button went down on it and the mouse is over it
    bool captured = false;  // the button went down on it and is still down
    bool clicked = false;   // released over it while pressed: an event is pending

    bool SameFlags(const SkinPart& o) const {
        return hot == o.hot && pressed == o.pressed && captured == o.captured &&
               clicked == o.clicked;
    }
};

// Size in points, SkinFontStyle bits, colour.
struct SkinFontRecord {
    int size = 8;
    int style = 0;
    uint32_t colour = 0;
    bool operator==(const SkinFontRecord&) const = default;
};

// The draws an element can owe its canvas while the skin sleeps.
enum SkinDraw : int { kDrawButton = 0, kDrawHidden = 1, kDrawPicture = 2 };

enum SkinKind : int {
    kKindPush = 0,
    kKindCheck = 1,
    kKindSwatch = 2,
    kKindTint = 3,
    kKindSpin = 4,
    kKindSlider = 5,
    kKindPercent = 6,
    kKindPicture = 7,
};

// Thumb pictures, in the order of TSkin's arrow pictures (each followed by its disabled one).
enum SkinArrow : int { kArrowUp = 0, kArrowDown = 1, kArrowLeft = 2, kArrowRight = 3 };

// One element of a skin. A record: the owner window and other parts of the program read its
// fields directly; the skin changes them through its operations.
class TSkinButton {
public:
    TSkinButton() = default;
    TSkinButton(const TSkinButton&) = delete;
    TSkinButton& operator=(const TSkinButton&) = delete;

    QString caption;
    int kind = kKindPush;
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    SkinPart* capturedPart = nullptr;  // the sub-part holding the mouse
    QString hint;
    bool showHint = false;
    bool hintIsCaption = false;
    bool hasLastPoint = false;
    int lastX = 0;
    int lastY = 0;
    int group = -1;
    QString name;
    uint32_t backColor = 0;
    uint32_t textColor = 0;
    int align = -1;  // < 0 left, 0 centre, > 0 right
    bool wordWrap = false;
    SkinFontRecord normalFont;
    SkinFontRecord overFont;
    SkinFontRecord downFont;
    SkinFontRecord disabledFont;
    SkinPart body;
    bool needsRedraw = false;
    uint32_t swatchColor = 0;
    bool recolourWhite = false;
    bool rainbow = false;

    // Number box.
    int spinMin = -1;
    int spinMax = -1;
    int spinValue = -1;
    bool showNumber = true;
    bool editRequested = false;
    SkinPart spinField;
    SkinPart spinUp;
    SkinPart spinDown;
    // Slider.
    int sliderMin = -1;
    int sliderMax = -1;
    int sliderPosition = -1;
    bool reversed = false;
    bool vertical = false;
    bool showWhenDisabled = false;
    bool withThumb = true;
    int thumbArrow = kArrowUp;
    int thumbX = 0;
    int thumbY = 0;
    SkinPart thumb;
    SkinPart track;
    SkinRect markerRect;  // offset (left, top) and size (right - left, bottom - top)
    // Percentage bar.
    int percentMin = 0;
    int percentMax = 100;
    int percentThreshold = 0;
    int percentValue = -1;
    bool showPercentText = false;
    bool percentReversed = false;

    SkinRect linkRect;
    QString linkName;
    TSkinButton* linked = nullptr;
    bool linkHit = false;
    SkinRect textRect;
    int slantLeft = 0;
    int slantRight = 0;
    int tintLevel = -1;
    SkinRect pictureSource;
    QString picturePath;
    SkinRect loadedRect;
    bool autoSize = false;
    bool drawWhenHidden = false;
    bool once = false;
    bool armed = true;
    bool noHover = false;
    bool ignoreChecked = false;
    bool autoHint = true;
    bool textTruncated = false;
    std::array<QString, 4> pictureFiles;  // Normal, Over, Down, Disable
    // When each kind of draw was last put off while the skin slept (0: not owed).
    std::array<uint64_t, 3> owedDraws{};

    // Enabled and not a once-element whose callback is running.
    bool EffectivelyEnabled() const { return enabled && !(once && !armed); }

    bool HitTest(const SkinPart& part, int x, int y) const;
    // Feeds one mouse state to the body and the kind's parts; true when anything changed.
    bool UpdateMouse(int x, int y, bool down, bool active);
    // Runs the kind's effect of a pending click; true when an event follows.
    bool ClickEffect(TSkin& skin, bool down, bool active);
    // Composes the element into the skin's canvas picture and marks the skin dirty.
    void DrawButton(TSkin& skin);
    // Lays the caption out (auto size, truncation) and takes the text; true when it changed.
    bool LayoutCaption(TSkin& skin, const QString& text);
    // The caption font for this element's state, taken from the records of fonts.
    const SkinFontRecord& StateFont(const TSkinButton& fonts) const;
    const SkinFontRecord& StateFont() const { return StateFont(*this); }

    void MakeSpin(int minimum, int maximum, int value, bool showNumberFlag, const QString& text);
    void SetSpinValue(int value, const QString& text);
    void MakeSlider(TSkin& skin, int minimum, int maximum, int position, bool reversedFlag,
                    bool withThumbFlag, bool direction, const SkinRect& marker,
                    bool showWhenDisabledFlag);
    void SetSliderPosition(int position);
    // The position a mouse point stands for (the present one when the range is empty).
    int SliderPositionAt(int x, int y) const;
    void MakePercentBar(int minimum, int maximum, int value, int threshold, bool showText,
                        bool reversedFlag);
    // Stores the value and makes the caption; without force only when the value changes.
    // True when the value was taken.
    bool SetPercentValue(int value, bool force);
    // The share of the bar that is filled, 0..100, rounded up.
    int PercentFill() const;

private:
    bool UpdatePart(SkinPart& part, int x, int y, bool down, bool active, bool isBody);
    bool UpdateThumb(int x, int y, bool down, bool active);
    void LayoutThumb();
    bool ClickCheck(TSkin& skin);
    bool ClickSpin();
    bool ClickSlider(bool down, bool active);
    void DrawSpin(TSkin& skin);
    void DrawSlider(TSkin& skin);
    void DrawPercent(TSkin& skin);
    void DrawCaption(TSkin& skin);
    void DrawSwatch(TSkin& skin);
    void DrawLinked(TSkin& skin);
};

}  // namespace z310
