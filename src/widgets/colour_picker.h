// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace z310 {

class TColourTrackBar;

// The two-axis field of the colour picker: hue across, saturation down, at the brightness
// its track bar holds. Colours are 0x00BBGGRR like the skin's.
class TColourPanel final : public QWidget {
public:
    explicit TColourPanel(QWidget* parent = nullptr);

    uint32_t Colour() const;
    void SetColour(uint32_t colour);
    int Hue() const { return hue_; }
    int Saturation() const { return saturation_; }
    int Brightness() const { return brightness_; }

    // Reversed X: hue falls from left to right. Reversed Y: full saturation at the top.
    void SetReversed(bool x, bool y);
    void SetCrossHairColour(uint32_t colour);
    uint32_t CrossHairColour() const { return crossHair_; }
    // The bar shows and sets the brightness of this panel's colour.
    void SetTrackBar(TColourTrackBar* bar);
    TColourTrackBar* TrackBar() const { return bar_; }

    std::function<void(QWidget* sender)> onColourChanged;

    // Where the cross-hair stands for the present hue and saturation.
    QPoint CrossHairPoint() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TColourTrackBar;
    void PickAt(QPoint at);
    // Applies h, s, v; tells the bar and the callback when anything changed.
    void Apply(int hue, int saturation, int brightness, QWidget* sender);
    QRect Field() const;
    void RebuildField();

    int hue_ = 0;
    int saturation_ = 0;
    int brightness_ = 255;
    bool reversedX_ = false;
    bool reversedY_ = false;
    uint32_t crossHair_ = 0xFFFFFF;
    TColourTrackBar* bar_ = nullptr;
    QImage field_;
};

// The third axis: brightness from black to the panel's hue and saturation, with arrows
// marking the position on the side away from the track.
class TColourTrackBar final : public QWidget {
public:
    explicit TColourTrackBar(QWidget* parent = nullptr);

    void SetOrientation(Qt::Orientation orientation);
    Qt::Orientation Orientation() const { return orientation_; }
    void SetArrowColour(uint32_t colour);
    uint32_t ArrowColour() const { return arrowColour_; }
    void SetArrowWidth(int width);
    int ArrowWidth() const { return arrowWidth_; }

    // 0..255.
    int Brightness() const { return panel_ ? panel_->Brightness() : brightness_; }
    void SetBrightness(int brightness);
    TColourPanel* Panel() const { return panel_; }
    uint32_t Colour() const;

    std::function<void(QWidget* sender)> onColourChanged;

    // The track's point standing for a brightness.
    QPoint PointFor(int brightness) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    friend class TColourPanel;
    QRect Track() const;
    int BrightnessAt(QPoint at) const;

    Qt::Orientation orientation_ = Qt::Vertical;
    uint32_t arrowColour_ = 0xFFFFFF;
    int arrowWidth_ = 5;
    int brightness_ = 255;
    TColourPanel* panel_ = nullptr;
};

}  // namespace z310
