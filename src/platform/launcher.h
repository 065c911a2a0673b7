// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

namespace z310 {

// Starts what a key's launch path names, never through a shell:
// - an executable file (an absolute path, or a bare name found on PATH) runs with no
//   arguments in its own folder;
// - another existing file or a folder, given as an absolute path or a file: URL, opens
//   with the desktop's application for it, as does an executable that cannot be run;
// - a URL with a scheme (https:, mailto: ...) opens with the desktop's handler.
// False, with nothing started, for an empty path, a relative path with folders in it, a
// file that does not exist, or when the program or handler could not be started.
bool LaunchPath(const QString& path);

}  // namespace z310
