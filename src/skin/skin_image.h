// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QImage>
#include <QWidget>

namespace z310 {

class TSkin;

// The image control of a skin: shows the last flushed picture at its own size and hands its
// mouse events (primary button, owner active) to the skin's mouse step.
class TSkinImage final : public QWidget {
public:
    explicit TSkinImage(QWidget* parent = nullptr);

    // While the image cannot be seen it keeps no picture of its own (sharing the skin's
    // canvas would make every later drawing copy the whole canvas) and puts its skin to
    // sleep; it wakes the skin and takes its canvas when it is shown. Once painted, it lets
    // go of a picture that the skin's canvas still is.
    void SetPicture(const QImage& picture);
    const QImage& Picture() const;
    // Draws straight onto the shown picture (the box-selection frame); the next picture
    // assignment replaces it.
    QImage& ShownPicture();

    void Bind(TSkin* skin);
    TSkin* BoundSkin() const { return skin_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The focused element's keys; the rest go to the window.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Feed(QMouseEvent* event);

    QImage picture_;
    TSkin* skin_ = nullptr;
};

}  // namespace z310
