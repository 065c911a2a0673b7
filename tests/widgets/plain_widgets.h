// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QStringList>
#include <functional>

#include "../support/test_env.h"
#include "widgets/widgets.h"

namespace z310::test {

// What the shell gives a window, made plain for tests: the real controls, every menu answered
// with menuChoice at once, every question with answer (each one kept in asked).
class PlainWidgets final : public Widgets {
public:
    // mainWindow: where controls without an owner go.
    explicit PlainWidgets(QWidget* mainWindow = nullptr) : factory_(mainWindow) {}

    ControlFactory& Controls() override { return factory_; }
    QString SkinFolder() const override { return skinFolder; }
    void ShowMenu(QMenu&, TSkin&, const TSkinButton&,
                  const std::function<void(int)>& onChoice) override {
        onChoice(menuChoice);
    }
    bool Ask(const QString&, const QString& message, const QString&, EnterAnswer) override {
        asked << message;
        return answer;
    }

    QString skinFolder = BuiltProgramFolder() + "skins/";
    int menuChoice = 0;
    bool answer = false;
    QStringList asked;

private:
    ControlFactory factory_;
};

}  // namespace z310::test
