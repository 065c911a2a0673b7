// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>

#include "../skin/skin_fixture.h"
#include "../support/test_env.h"
#include "../widgets/plain_widgets.h"
#include "editor/edit_form.h"
#include "lang/language.h"
#include "skin/skin.h"
#include "widgets/control_factory.h"
#include "widgets/hint_dialog.h"

namespace z310::test {

// Runs a form of the editor modally; inside() is called once it is up and must close it.
template <class Form>
class EditorTest : public ::testing::Test {
protected:
    // Sets the English table before the form is built, because the form is made in the
    // constructor. The destructor sets it back to -1 so later tests start without one.
    EditorTest() : main_(QPoint(60, 60)) {
        SetActiveTable(kLanguageEnglish);
        form_ = std::make_unique<Form>(widgets_, main_.Widget());
    }
    ~EditorTest() override { SetActiveTable(-1); }

    // The zero-delay timer fires once open() is running the form. It activates the form, records
    // how many modal windows are open, then hands inside() the form's skin. The 5000 ms timer ends
    // a still-visible form with -1. ranInside_ records whether inside() ran before open()
    // returned.
    int Run(const std::function<int()>& open, const std::function<void(TSkin&)>& inside) {
        bool ran = false;
        QTimer::singleShot(0, form_.get(), [&] {
            QApplication::setActiveWindow(form_.get());
            QCoreApplication::processEvents();
            ran = true;
            modalInside_ = ModalWindowsOpen();
            inside(*form_->Skin());
        });
        // A form the test failed to close must not hang the run.
        QTimer::singleShot(5000, form_.get(), [&] {
            if (form_->isVisible()) form_->done(-1);
        });
        const int answer = open();
        ranInside_ = ran;
        return answer;
    }

    static QPoint CentreOf(TSkin& skin, const QString& name) {
        const TSkinButton* b = skin.FindButton(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        // A missing button fails the test and yields a default point rather than dereferencing
        // null.
        return b ? b->body.rect.ToQRect().center() : QPoint();
    }
    static void ClickElement(TSkin& skin, const QString& name) {
        Click(skin, CentreOf(skin, name));
        QCoreApplication::processEvents();
    }
    static QString CaptionOf(TSkin& skin, const QString& name) {
        // Returns "<missing>" when no button has that name, so a comparison fails instead of
        // crashing.
        const TSkinButton* b = skin.FindButton(name);
        return b ? b->caption : QStringLiteral("<missing>");
    }

    FakeClockScope clock_;
    OwnerWindow main_;
    PlainWidgets widgets_{main_.Widget()};
    std::unique_ptr<Form> form_;
    int modalInside_ = -1;
    bool ranInside_ = false;
};

}  // namespace z310::test
