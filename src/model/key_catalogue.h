// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <optional>

#include "macro/macro_record.h"

namespace z310 {

// The selectable entries of the key-function menu, each carrying a default block.
enum class KeyFunctionItem {
    MacroSelect,
    MacroManagement,
    AssignLaunch,
    AssignString,
    MediaCenter,
    PreviousTrack,
    NextTrack,
    PlayPause,
    Stop,
    Mute,
    VolInc,
    VolDec,
    ProfileCycle,
    ProfileUp,
    ProfileDown,
    DpiCycle,
    DpiInc,
    DpiDec,
    ReportRateCycle,
    ReportRateInc,
    ReportRateDec,
    Calculator,
    Email,
    Favorites,
    WebForward,
    WebBackward,
    WebStop,
    MyComputer,
    WebRefresh,
    ACHome,
    WebSearch,
    Desktop,
    Execute,
    CloseWindow,
    Max,
    Min,
    Cut,
    Copy,
    Paste,
    Cancel,
    SelectAll,
    Search,
    New,
    Save,
    Open,
    Repeat,
    Print,
    MouseBtnLeft,
    MouseBtnRight,
    MouseBtnMid,
    MouseBtn4B,
    MouseBtn5F,
    MouseBtnLDBClick,
    FireButton,
    MouseBtnRepeat,
    KeyboardRepeat,
    HotKey,
    ScrollUp,
    ScrollDown,
    TiltLeft,
    TiltRight,
    WindowsKey,
    OpenDriver,
    Shift,
    KeyDisabled,
};

// The entry's default block; the two macro entries share the macro default.
const KeyFunctionBlock& DefaultBlock(KeyFunctionItem item);

// The first menu entry, in display order, whose default block has the block's type
// (without the macro repeat flag) and, unless it is a macro, the same repeat count, event
// count and events in play.
std::optional<KeyFunctionItem> MatchKeyFunction(const KeyFunctionBlock& block);

// Gives a block that the keyboard made (function id 0 with events) the id of its menu
// entry, or turns it into the key-off block when none matches. True when it changed.
bool ResolveKeyFunction(KeyFunctionBlock& block);

}  // namespace z310
