// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "../support/test_env.h"
#include "skin/skin_hint.h"
#include "skin_fixture.h"

namespace z310::test {

// Records what the skins ask of the balloon.
class RecordingBalloon final : public SkinBalloonHint {
public:
    RecordingBalloon() { SetSkinBalloonHint(this); }
    ~RecordingBalloon() override { SetSkinBalloonHint(nullptr); }
    bool IsShowing() const override { return showing; }
    void Show(QWidget*, QPoint at, const QString& text, bool down) override {
        showing = true;
        header = text;
        anchor = at;
        openDown = down;
        ++shows;
    }
    void Close() override { showing = false; }

    bool showing = false;
    QString header;
    QPoint anchor;
    bool openDown = false;
    int shows = 0;
};

// A skin on an active owner window with the state pictures, a fake clock and an event log.
class SkinSession {
public:
    SkinSession(int width, int height, const QStringList& elements,
                const QStringList& extraScreen = {}, QPoint ownerAt = QPoint(100, 100))
        : owner(ownerAt) {
        dir.StatePictures(width, height);
        dir.Ini("skin.ini", SkinDir::StateScreen() + extraScreen, elements);
    }
    // Writes nothing more; call after adding arrow pictures or other files.
    TSkin& Create() {
        skin = CreateSkin(dir.Folder(), "skin.ini", owner.Widget(), log.Callback(), 0, 0);
        owner.ShowActive();
        return *skin;
    }
    TSkinButton& B(const QString& name) { return *skin->FindButton(name); }
    QRgb Canvas(int x, int y) const { return PixelAt(skin->CanvasPicture(), x, y); }
    QRgb Shown(int x, int y) const { return PixelAt(skin->Image()->Picture(), x, y); }

    FakeClockScope clock;
    RecordingBalloon balloon;
    SkinDir dir;
    OwnerWindow owner;
    EventLog log;
    std::unique_ptr<TSkin> skin;
};

}  // namespace z310::test
