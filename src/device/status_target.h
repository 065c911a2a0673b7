// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace z310 {

// Where a firmware update shows its progress: a caption and a progress bar of the main
// window or the command-line tool.
class StatusTarget {
public:
    virtual ~StatusTarget() = default;
    // The caption shows language text textIndex.
    virtual void ShowStatusText(int textIndex) = 0;
    virtual void SetProgressRange(int minimum, int maximum, int value) = 0;
    virtual void SetProgressPosition(int value) = 0;
    // The progress bar goes to its maximum.
    virtual void EndProgress() = 0;
};

}  // namespace z310
