// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>

#include "editor/edit_form.h"

namespace z310 {

// The game-profile editor's working block: the selected profile and the five names and
// program paths.
struct ProfileBlock {
    static constexpr int kProfiles = 5;
    static constexpr int kNameChars = 20;
    static constexpr int kPathChars = 520;

    int selected = 0;
    std::array<QString, kProfiles> names;
    std::array<QString, kProfiles> paths;

    // Store cut to the limits; an index outside 0..4 does nothing.
    void SetName(int profile, const QString& name);
    void SetPath(int profile, const QString& path);
};

// What the editor asks of its caller.
struct ProfileEditorHost {
    // Copy names and paths into the profiles and switch to the selected one.
    std::function<void(const ProfileBlock&)> apply;
    std::function<void(int profile)> importProfile;
    std::function<void(int profile)> exportProfile;
    // The block as the device holds it now.
    std::function<ProfileBlock()> rebuild;
};

class TFormProfiles final : public TFormEdit {
public:
    TFormProfiles(Widgets& widgets, QWidget* parent);
    ~TFormProfiles() override;

    void SetHost(ProfileEditorHost host) { host_ = std::move(host); }

    // 1 for OK (block receives the edited copy), 2 otherwise (block unchanged). An empty
    // rect places the window by the skin's rule.
    int Open(const QString& skinFile, ProfileBlock& block, const QRect& placement);
    const ProfileBlock& Working() const { return working_; }

protected:
    void OnElement(TSkinButton* element) override;
    void OnProgramChosen() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Part : int { kNamePart = 1, kPathPart = 2, kBothParts = 3 };
    void ShowProfile(int index, int parts);
    void Commit(QLineEdit* edit);
    void Restore(QLineEdit* edit);
    void SetUpElements();

    ProfileEditorHost host_;
    ProfileBlock working_;
    ProfileBlock* caller_ = nullptr;
};

}  // namespace z310
