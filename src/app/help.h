// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

// Where "Help" and "Web" lead: the vendor's address once one is configured, else the user's
// guide that comes with the program.
namespace z310 {

// A web address a user can be sent to: an http(s) address with a host that is not one of
// the documentation domains kept for examples (example.com, .net, .org).
bool IsRealWebAddress(const QString& address);
// "WebAddress" of config_main.ini's "Setting" section when it is a real address, else empty.
QString ConfiguredWebAddress();
// The user's guide as a local file: with the installed documentation, found from the program
// folder, else the copy a build puts beside the program; empty when there is neither.
QString LocalHelpFile();

}  // namespace z310
