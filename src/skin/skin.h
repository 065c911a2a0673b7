// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QEvent>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "base/clock.h"
#include "skin/skin_button.h"
#include "skin/skin_image.h"
#include "skin/skin_layer.h"
#include "skin/skin_picture.h"
#include "skin/skin_types.h"

namespace z310 {

class TSkin;

// Clicks and value changes; element is nullptr when a box selection ends.
using OnSkinEvent = std::function<void(TSkin* skin, TSkinButton* element)>;

// How many skin callbacks are running right now, process-wide. Work that must not start
// inside a callback (timers, device polling) checks it.
int SkinCallbacksInProgress();

// Counts one callback for its lifetime.
class SkinCallbackScope {
public:
    SkinCallbackScope();
    ~SkinCallbackScope();
    SkinCallbackScope(const SkinCallbackScope&) = delete;
    SkinCallbackScope& operator=(const SkinCallbackScope&) = delete;
};

// Sent to the owner, synchronously, each time dragging moved the owner window.
class SkinWindowMovedEvent final : public QEvent {
public:
    SkinWindowMovedEvent() : QEvent(EventType()) {}
    static QEvent::Type EventType();
};

// The font name and character set new skins take for their canvas (the main window's).
void SetSkinDefaultFont(const QString& family, int charset);

// One caption font argument; a colour of kNoColour keeps the present colour.
struct CaptionFont {
    int size = 8;
    uint32_t colour = kNoColour;
    int style = 0;
};

inline constexpr int kHoverIntervalMs = 100;
// Box selection draws its frame in this colour and thickness.
inline constexpr uint32_t kBoxFrameColour = 0xFFFFFF;
inline constexpr int kBoxFrameWidth = 2;
// The keyboard focus mark of skins whose description names no FocusColor.
inline constexpr uint32_t kDefaultFocusColour = 0x695AFF;

// A skin description file brought to life on an owner window: pictures, elements, the image
// control and the mouse logic. Elements are addressed by name; unknown names do nothing.
class TSkin {
public:
    ~TSkin();
    TSkin(const TSkin&) = delete;
    TSkin& operator=(const TSkin&) = delete;

    friend std::unique_ptr<TSkin> CreateSkinOnImage(const QString& folder, const QString& file,
                                                    QWidget* owner, TSkinImage* image,
                                                    OnSkinEvent onEvent, int left, int top,
                                                    int maxWidth, int maxHeight);

    // Pictures (null images when the file gave none). Asking for one wakes a sleeping skin.
    const QImage& NormalPicture() const { return Woken().normal_; }
    const SkinLayer& NormalLayer() const { return Woken().normalLayer_; }
    const SkinLayer& OverPicture() const { return Woken().over_; }
    const SkinLayer& DownPicture() const { return Woken().down_; }
    const SkinLayer& DisablePicture() const { return Woken().disable_; }
    const SkinLayer& HidePicture() const { return Woken().hide_; }
    const QImage& ColorMaskPicture() const { return Woken().colorMask_; }
    // Index: up, up disabled, down, down disabled, left, left disabled, right, right disabled.
    const QImage& ArrowPicture(int index) const { return arrows_[static_cast<size_t>(index)]; }
    uint32_t ArrowKeyColour(int index) const { return arrowKeys_[static_cast<size_t>(index)]; }
    QImage& CanvasPicture() { return Woken().canvas_; }
    const QImage& CanvasPicture() const { return Woken().canvas_; }

    // A skin whose image cannot be seen sleeps: it lets its pictures go, and keeps only where
    // its canvas differed from the normal picture and which draws its elements owe. It reads
    // its pictures again and makes those draws when its image is shown, or when a picture is
    // asked for.
    bool IsAwake() const { return awake_; }
    void Wake() const { Woken(); }
    void Sleep();
    // Reads the pictures on another thread for a wake that is coming; they are held until the
    // skin wakes, or until this is switched off again.
    void ReadAhead(bool on);
    // The scale the pictures are held at (from the last wake): 2 when the image shows at a
    // device pixel ratio above 1 and the normal picture has its "@2x" twin, else 1.
    // Rectangles, hit tests and masks stay in logical pixels at every scale.
    int Scale() const { return scale_; }
    int WantedScale() const;
    // Reads the pictures again when the image's device pixel ratio asks for another scale.
    void FollowScale();
    // While the skin sleeps: notes that b owes this draw, and returns true.
    bool PutOffDraw(TSkinButton& b, SkinDraw draw);

    QWidget* Owner() const { return owner_; }
    // A window's title is the caption of its title element: what task bars, window lists and
    // screen readers name it by.
    void ShowTitle(const QString& title);
    TSkinImage* Image() const { return image_; }
    const std::vector<std::unique_ptr<TSkinButton>>& Buttons() const { return buttons_; }
    TSkinButton* Captured() const { return captured_; }
    bool IsDirty() const { return dirty_; }
    void MarkDirty() { dirty_ = true; }
    bool IsDragging() const { return dragging_; }
    bool HoverTimerRunning() const { return hoverTimer_.IsActive(); }
    bool SuppressPress() const { return suppressPress_; }
    const QString& MaskPath() const { return maskPath_; }
    bool HasTransparentColor() const { return keyShaping_; }
    uint32_t TransparentColor() const { return transparentColour_; }
    const QString& FontName() const { return fontName_; }
    int Charset() const { return charset_; }

    // Keyboard focus. An element takes it when it reacts to the mouse: visible, enabled and
    // drawn differently when hovered or pressed, or a check box, number box or slider.
    bool TakesFocus(const TSkinButton& b) const;
    // The same whether or not it is visible and enabled now: what is a control, not a label.
    bool ReactsToMouse(const TSkinButton& b) const;
    // The elements Tab stops at, in element order; a radio group is one stop, its checked
    // element (else its first).
    std::vector<TSkinButton*> FocusStops() const;
    TSkinButton* FocusedElement() const { return focused_; }
    // nullptr takes the focus mark away.
    void SetFocusedElement(TSkinButton* b);
    // The colour of the focus mark (0x00BBGGRR).
    uint32_t FocusColour() const { return focusColour_; }
    QColor FocusMarkColour() const {
        return QColor(focusColour_ & 0xFF, (focusColour_ >> 8) & 0xFF, (focusColour_ >> 16) & 0xFF);
    }
    // What a click on the element does, from the keyboard; false when a callback destroyed
    // the skin.
    bool PressElement(TSkinButton* b);

    void SetBoxSelect(bool on) { boxSelect_ = on; }
    void SetBoxSelectEnabled(bool on) { boxSelectEnabled_ = on; }
    void SetMovable(bool on) { movable_ = on; }

    // The state picture of one part of an element, nullptr when that picture is missing.
    const SkinLayer* StatePicture(const TSkinButton& b, const SkinPart& part) const;
    QFont MakeFont(const SkinFontRecord& record) const;

    TSkinButton* FindButton(const QString& name) const;

    bool SetText(const QString& name, const QString& text);
    bool SetCaption(const QString& name, const QString& text, int align, const CaptionFont& normal,
                    const CaptionFont& over, const CaptionFont& down, const CaptionFont& disabled,
                    bool disabledFlag = false, bool wordWrap = false, bool autoSize = false,
                    const SkinRect& textArea = {});
    bool SetCaption(TSkinButton* b, const QString& text, int align, const CaptionFont& normal,
                    const CaptionFont& over, const CaptionFont& down, const CaptionFont& disabled,
                    bool disabledFlag = false, bool wordWrap = false, bool autoSize = false,
                    const SkinRect& textArea = {});
    bool SetCaptionFont(const QString& name, const QString& text, int align, int size,
                        uint32_t colour, int style, bool disabledFlag = false,
                        bool wordWrap = false, bool autoSize = false,
                        const SkinRect& textArea = {});
    bool SetCaptionFonts3(const QString& name, const QString& text, int align,
                          const CaptionFont& normal, const CaptionFont& over,
                          const CaptionFont& down, bool disabledFlag = false, bool wordWrap = false,
                          bool autoSize = false, const SkinRect& textArea = {});
    bool SetCaptionColors3(const QString& name, const QString& text, int align, int size, int style,
                           uint32_t normal, uint32_t over, uint32_t down, bool disabledFlag = false,
                           bool wordWrap = false, bool autoSize = false,
                           const SkinRect& textArea = {});
    bool SetCaptionColors4(const QString& name, const QString& text, int align, int size, int style,
                           uint32_t normal, uint32_t over, uint32_t down, uint32_t disabled,
                           bool disabledFlag = false, bool wordWrap = false, bool autoSize = false,
                           const SkinRect& textArea = {});
    bool SetCaptionColors4(TSkinButton* b, const QString& text, int align, int size, int style,
                           uint32_t normal, uint32_t over, uint32_t down, uint32_t disabled,
                           bool disabledFlag = false, bool wordWrap = false, bool autoSize = false,
                           const SkinRect& textArea = {});

    void SetEnabled(const QString& name, bool enabled);
    void SetEnabledMany(const QStringList& names, bool enabled);
    void SetVisible(const QString& name, bool visible);
    void SetVisibleMany(const QStringList& names, bool visible);
    void SetDrawWhenHidden(const QString& name, bool on);
    void SetChecked(const QString& name, bool checked);
    void SetChecked(TSkinButton* b, bool checked);
    void SetCheckedMany(const QStringList& names, bool checked);
    bool IsChecked(const QString& name) const;
    bool IsEnabled(const QString& name) const;
    bool IsActive(const QString& name) const;

    void MakeCheckButton(const QString& name, int group, bool noHover);
    void MakeCheckButtons(const QStringList& names, int group);
    void MakeSwatch(const QString& name, bool recolourWhite);
    void MakeTint(const QString& name, int tintLevel);
    void SetSwatchColor(const QString& name, uint32_t colour, int tintLevel, bool flush);
    void SetRainbow(const QString& name, bool on);
    void SetTextColor(const QString& name, uint32_t colour, bool redraw);
    void SetBackColor(const QString& name, uint32_t colour, bool redraw);

    void MakeSpin(const QString& name, int minimum, int maximum, int value, bool showNumber,
                  const QString& text);
    void SetSpinValue(const QString& name, int value, const QString& text);
    // direction: false = up (horizontal) or left (vertical) thumb, true = down or right.
    void MakeSlider(const QString& name, int minimum, int maximum, int position, bool reversed,
                    bool withThumb, bool direction, int markerLeft, int markerTop, int markerRight,
                    int markerBottom, bool showWhenDisabled);
    void SetSliderPosition(const QString& name, int position);
    void MakePercentBar(const QString& name, int minimum, int maximum, int value, int threshold,
                        bool showText, bool reversed);
    void SetPercentRange(const QString& name, int minimum, int maximum, int value);
    void SetPercentValue(const QString& name, int value);

    void MakePictureBox(const QString& name, const QString& sourceName);
    void ShowPicture(const QString& name, const QString& folder, const QString& file);
    void LinkArea(const QString& name, const QString& secondName, bool secondVisible,
                  bool hitIncludesSecond, bool secondIgnoresChecked);
    void SetButtonPictures(const QString& name, const QString& folder, const QString& normalFile,
                           const QString& overFile, const QString& downFile,
                           const QString& disableFile, bool keepPosition);
    void SetHint(const QString& name, const QString& hint, bool showHint, bool captionAsHint);

    void SetSkinFont(const QString& fontName, int charset, bool relayout);
    // An empty name redraws every element.
    void Redraw(const QString& name, bool relayout);
    void Redraw(TSkinButton* b);
    void Flush(bool force);
    void ResetMouse();
    void BringToFront();
    void FireEvent(const QString& name);
    void PlaceWindow(int left, int top, int right, int bottom, bool centre, uint32_t keyColour);
    // Centred over a window, or over the primary screen without one.
    void CentreOver(const QWidget* window, uint32_t keyColour);

    // The mouse step, in image coordinates.
    void ProcessMouse(int x, int y, bool down, bool active);
    // What the image control feeds in: its event's point, screen point, button and keys.
    void HandleImageMouse(int x, int y, QPoint screen, bool down, Qt::KeyboardModifiers modifiers);

    // Ctrl held with the last mouse event, or now.
    bool ControlHeld() const;

    // The page a device object shows inside the main window.
    void ShowPage();
    void HidePage();
    void SetPageFont(const QString& fontName, int charset, bool relayout) {
        SetSkinFont(fontName, charset, relayout);
    }

private:
    // The description's picture files, read again on every wake.
    struct PictureFiles {
        QString normal, over, down, disable, hide, colorMask;
        int maxWidth = 0, maxHeight = 0;
    };
    // What a wake reads from the files; safe on any thread.
    struct Pictures {
        int scale = 1;
        QImage normal, colorMask;
        SkinLayer over, down, disable, hide;
    };
    // A picture SetButtonPictures laid into the normal picture (state 0) or a state picture.
    struct LaidPicture {
        int state = 0;
        QPoint at;
        QImage picture;
        SkinRect source;
        QString path;  // read again when the scale changes
    };

    TSkin();

    // Skins are only ever made by CreateSkinOnImage, never const, so waking from a const
    // accessor changes a non-const object.
    TSkin& Woken() const;
    void WakeUp();
    static std::unique_ptr<Pictures> ReadPictures(const PictureFiles& files, QSize size, int scale);
    void ReadArrows();
    // After a change of scale: every element drawn again on the bare normal picture.
    void DrawEveryElement();
    void Lay(const LaidPicture& laid);
    void KeepLaid(LaidPicture laid);
    void CompactLaid();
    void MakeOwedDraws();
    void DrawPicture(TSkinButton* b);

    void Step(int x, int y, QPoint screen, bool down, bool active);
    // False when a callback destroyed the skin.
    bool DeliverClicks(bool down, bool active);
    // The click's effect on b and its event; false when a callback destroyed the skin.
    bool Click(TSkinButton* b, bool down, bool active);
    void UpdateHint(TSkinButton* b);
    void UpdateCursor();
    void RestartHoverTimer();
    void HoverTick();
    bool PrimaryButtonDown() const;
    SkinRect BoxRect(QPoint screen) const;
    bool Covered(const TSkinButton& b, const SkinRect& box) const;
    void UpdateBoxSelection(QPoint screen);
    void FinishBoxSelection(QPoint screen);
    void DrawHidden(TSkinButton* b);
    void UpdateWindowShape();

    QImage normal_, colorMask_;
    SkinLayer normalLayer_, over_, down_, disable_, hide_;
    OnSkinEvent onEvent_;
    std::array<QImage, 8> arrows_;
    QString arrowFolder_;
    std::array<uint32_t, 8> arrowKeys_{};
    Timer hoverTimer_;
    QPointer<QWidget> owner_;
    QPointer<TSkinImage> image_;
    bool imageGiven_ = false;
    std::vector<std::unique_ptr<TSkinButton>> buttons_;
    TSkinButton* captured_ = nullptr;
    QPoint dragOrigin_;
    bool dragging_ = false;
    bool dirty_ = false;
    bool boxSelect_ = false;
    bool boxSelectEnabled_ = false;
    bool movable_ = true;
    bool suppressPress_ = false;
    QString maskPath_;
    QImage canvas_;
    QSize size_;
    PictureFiles files_;
    bool awake_ = true;
    int scale_ = 1;
    int readAheadScale_ = 1;
    mutable std::optional<bool> hasTwins_;
    // Normal, over, down, disabled: whether the file gave the picture.
    std::array<bool, 4> hasPicture_{};
    // While asleep: the canvas where it differs from the normal picture with the first
    // laidAtSleep_ of laid_ in it.
    SkinLayer canvasDiff_;
    std::vector<LaidPicture> laid_;
    size_t laidAtSleep_ = 0;
    std::future<std::unique_ptr<Pictures>> readAhead_;
    uint64_t drawsPutOff_ = 0;
    QString fontName_;
    int charset_ = 1;

    // Colour-key transparency of the owner, and the region PlaceWindow gave it.
    bool keyShaping_ = false;
    uint32_t transparentColour_ = 0;
    uint32_t focusColour_ = kDefaultFocusColour;
    TSkinButton* focused_ = nullptr;
    std::optional<QRegion> maskRegion_;
    std::optional<QRegion> appliedShape_;
    ColourRegionCache keyRegion_;
    bool shapeQueued_ = false;

    // The last mouse event of the image control, for the timer and box selection.
    bool eventButtonDown_ = false;
    Qt::KeyboardModifiers eventModifiers_;
    QPoint lastScreen_;
    // What box selection shows of each element: hot, checked.
    std::vector<std::pair<bool, bool>> boxShown_;

    // Cleared on destruction, so a callback that destroyed its skin is noticed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// folder + file is the description file; folder also holds the arrow pictures. No skin when
// the file or its Normal picture is missing. Maximum sizes of 0 mean no limit. The skin makes
// its own image control on the owner.
std::unique_ptr<TSkin> CreateSkin(const QString& folder, const QString& file, QWidget* owner,
                                  OnSkinEvent onEvent, int left, int top, int maxWidth = 0,
                                  int maxHeight = 0);
// The same on an image control the caller gives (nullptr: the skin makes one) and keeps.
std::unique_ptr<TSkin> CreateSkinOnImage(const QString& folder, const QString& file, QWidget* owner,
                                         TSkinImage* image, OnSkinEvent onEvent, int left, int top,
                                         int maxWidth = 0, int maxHeight = 0);
void DestroySkin(std::unique_ptr<TSkin>& skin);

// Position of the first equal name (case-sensitive), -1 when absent.
int IndexOfName(const QString& name, const QStringList& names);
int IndexOfName(const QString& name, const char* const* names, int count);

}  // namespace z310
