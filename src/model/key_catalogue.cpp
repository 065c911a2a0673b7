// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/key_catalogue.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace z310 {

namespace {
using I = KeyFunctionItem;

// Pairs a menu entry with the block a key gets when that entry is chosen. Rows are looked up by
// item, so their order in the table has no effect.
struct CatalogueRow {
    KeyFunctionItem item;
    KeyFunctionBlock block;
};

// Passes its arguments straight to MakeKeyFunctionBlock, so the whole table can be built at
// compile time.
constexpr KeyFunctionBlock B(uint8_t type, uint8_t id, uint8_t repeat, uint8_t count,
                             std::initializer_list<uint16_t> words = {}) {
    return MakeKeyFunctionBlock(type, id, repeat, count, words);
}

// The fire and shortcut defaults carry the macro's placeholder delay word outside the count.
constexpr uint16_t kPlaceholder = 0xC00A;

// Has one row for each entry except MacroManagement, which DefaultBlock redirects to MacroSelect.
// CatalogueComplete enforces this, so a new enum value needs both a row here and a place in
// kMenuOrder.
constexpr CatalogueRow kCatalogue[] = {
    {I::MacroSelect, kMacroDefaultBlock},
    {I::KeyboardRepeat, B(4, 0x11, 0, 0, {kPlaceholder})},
    {I::MouseBtnRepeat, B(2, 0x12, 0, 0, {kPlaceholder})},
    {I::HotKey, B(3, 0x13, 0, 0, {kPlaceholder})},
    {I::MouseBtnLeft, B(0, 0x0D, 0, 1, {0x2001})},
    {I::MouseBtnRight, B(0, 0x0E, 0, 1, {0x2002})},
    {I::MouseBtnMid, B(0, 0x0F, 0, 1, {0x2004})},
    {I::MouseBtn4B, B(0, 0x14, 0, 1, {0x2008})},
    {I::MouseBtn5F, B(0, 0x15, 0, 1, {0x2010})},
    {I::MouseBtnLDBClick, B(0, 0x10, 2, 4, {0x2001, 0xC014, 0x6001, 0xC014})},
    {I::TiltLeft, B(0, 0x39, 0, 1, {0x2080})},
    {I::TiltRight, B(0, 0x3A, 0, 1, {0x2040})},
    {I::FireButton, B(0, 0x3D, 0, 2, {0x2001, 0x6001})},
    {I::ScrollUp, B(0, 0x3B, 1, 1, {0x2100})},
    {I::ScrollDown, B(0, 0x3C, 1, 1, {0x2F00})},
    {I::MediaCenter, B(5, 0x16, 0, 1, {0x1183})},
    {I::PreviousTrack, B(5, 0x17, 0, 1, {0x10B6})},
    {I::NextTrack, B(5, 0x18, 0, 1, {0x10B5})},
    {I::PlayPause, B(5, 0x19, 0, 1, {0x10CD})},
    {I::Stop, B(5, 0x1A, 0, 1, {0x10B7})},
    {I::Mute, B(5, 0x1B, 0, 1, {0x10E2})},
    {I::VolInc, B(5, 0x1C, 0, 1, {0x10E9})},
    {I::VolDec, B(5, 0x1D, 0, 1, {0x10EA})},
    {I::Copy, B(6, 0x24, 0, 2, {0x0100, 0x0006})},
    {I::Cut, B(6, 0x25, 0, 2, {0x0100, 0x001B})},
    {I::New, B(6, 0x26, 0, 2, {0x0100, 0x0011})},
    {I::Open, B(6, 0x27, 0, 2, {0x0100, 0x0012})},
    {I::Paste, B(6, 0x28, 0, 2, {0x0100, 0x0019})},
    {I::Print, B(6, 0x29, 0, 2, {0x0100, 0x0013})},
    {I::Repeat, B(6, 0x2A, 0, 2, {0x0100, 0x001C})},
    {I::Save, B(6, 0x2B, 0, 2, {0x0100, 0x0016})},
    {I::SelectAll, B(6, 0x2C, 0, 2, {0x0100, 0x0004})},
    {I::Cancel, B(6, 0x2D, 0, 2, {0x0100, 0x001D})},
    {I::Search, B(7, 0x31, 0, 2, {0x0100, 0x0009})},
    {I::MyComputer, B(7, 0x2E, 0, 1, {0x1194})},
    {I::ACHome, B(7, 0x2F, 0, 1, {0x1223})},
    {I::CloseWindow, B(7, 0x30, 1, 5, {0x0400, 0x003D, 0xC00A, 0x403D, 0x4400})},
    {I::Max,
     B(7, 0x32, 1, 9, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x001B, 0xC00A, 0x401B})},
    {I::Min,
     B(7, 0x33, 1, 9, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x0011, 0xC00A, 0x4011})},
    {I::Desktop, B(7, 0x34, 0, 2, {0x0800, 0x0007})},
    {I::Execute, B(7, 0x35, 0, 2, {0x0800, 0x0015})},
    {I::Calculator, B(7, 0x3F, 0, 1, {0x1192})},
    {I::Email, B(7, 0x40, 0, 1, {0x118A})},
    {I::Favorites, B(7, 0x41, 0, 1, {0x122A})},
    {I::WebForward, B(7, 0x42, 0, 1, {0x1225})},
    {I::WebBackward, B(7, 0x43, 0, 1, {0x1224})},
    {I::WebStop, B(7, 0x44, 0, 1, {0x1226})},
    {I::WebRefresh, B(7, 0x45, 0, 1, {0x1227})},
    {I::WebSearch, B(7, 0x46, 0, 1, {0x1221})},
    {I::WindowsKey, B(7, 0x3E, 0, 1, {0x0800})},
    {I::KeyDisabled, B(7, 0x4D, 1, 0)},
    {I::DpiCycle, B(9, 0x1E, 1, 1, {0x3004})},
    {I::DpiInc, B(9, 0x1F, 1, 1, {0x3005})},
    {I::DpiDec, B(9, 0x20, 1, 1, {0x3006})},
    {I::ReportRateCycle, B(9, 0x21, 1, 1, {0x3001})},
    {I::ReportRateInc, B(9, 0x22, 1, 1, {0x3002})},
    {I::ReportRateDec, B(9, 0x23, 1, 1, {0x3003})},
    {I::Shift, B(9, 0x38, 1, 1, {0x3007})},
    {I::OpenDriver, B(9, 0x47, 1, 1, {0x30F0})},
    {I::ProfileCycle, B(9, 0x49, 1, 1, {0x30F1})},
    {I::ProfileUp, B(9, 0x4A, 1, 1, {0x30F2})},
    {I::ProfileDown, B(9, 0x4B, 1, 1, {0x30F3})},
    {I::AssignLaunch, B(9, 0x4C, 1, 1, {0x3080})},
    {I::AssignString, B(9, 0x65, 1, 1, {0x30C0})},
};

// This display order is also the order in which MatchKeyFunction tries entries. When two defaults
// would match the same block, the earlier one wins, so a macro block always resolves to
// MacroSelect and never to MacroManagement.
constexpr KeyFunctionItem kMenuOrder[] = {
    I::MacroSelect,
    I::MacroManagement,
    I::AssignLaunch,
    I::AssignString,
    // MultiMedia
    I::MediaCenter,
    I::PreviousTrack,
    I::NextTrack,
    I::PlayPause,
    I::Stop,
    I::Mute,
    I::VolInc,
    I::VolDec,
    // Profile
    I::ProfileCycle,
    I::ProfileUp,
    I::ProfileDown,
    // Dpi, ReportRate
    I::DpiCycle,
    I::DpiInc,
    I::DpiDec,
    I::ReportRateCycle,
    I::ReportRateInc,
    I::ReportRateDec,
    // Window
    I::Calculator,
    I::Email,
    I::Favorites,
    I::WebForward,
    I::WebBackward,
    I::WebStop,
    I::MyComputer,
    I::WebRefresh,
    I::ACHome,
    I::WebSearch,
    I::Desktop,
    I::Execute,
    I::CloseWindow,
    I::Max,
    I::Min,
    // Editor
    I::Cut,
    I::Copy,
    I::Paste,
    I::Cancel,
    I::SelectAll,
    I::Search,
    I::New,
    I::Save,
    I::Open,
    I::Repeat,
    I::Print,
    // top level
    I::MouseBtnLeft,
    I::MouseBtnRight,
    I::MouseBtnMid,
    I::MouseBtn4B,
    I::MouseBtn5F,
    I::MouseBtnLDBClick,
    I::FireButton,
    I::MouseBtnRepeat,
    I::KeyboardRepeat,
    I::HotKey,
    I::ScrollUp,
    I::ScrollDown,
    I::TiltLeft,
    I::TiltRight,
    I::WindowsKey,
    I::OpenDriver,
    I::Shift,
    I::KeyDisabled,
};

// Every entry appears once in the menu and has one catalogue row (the macro entries share).
constexpr bool CatalogueComplete() {
    // The enum runs from 0 to KeyDisabled with no gaps. A matching size plus each entry appearing
    // exactly once therefore means every enum value is listed.
    if (std::size(kMenuOrder) != static_cast<size_t>(I::KeyDisabled) + 1) return false;
    for (KeyFunctionItem item : kMenuOrder) {
        // Counting by full scans is quadratic, but the counting happens only in the compiler.
        int inMenu = 0, rows = 0;
        for (KeyFunctionItem other : kMenuOrder) inMenu += other == item;
        for (const CatalogueRow& row : kCatalogue) rows += row.item == item;
        // MacroManagement must have no row of its own; every other entry must have exactly one.
        if (inMenu != 1 || rows != (item == I::MacroManagement ? 0 : 1)) return false;
    }
    return true;
}
// A missing or duplicated entry becomes a build error. That is what lets DefaultBlock use its
// search result without an end check.
static_assert(CatalogueComplete());

// Compares a catalogue default with a given block, type first. A macro block matches on type
// alone, whatever its events; other types also need the same repeat count and the same events.
// Function ids are never compared, which lets blocks with id 0 match.
bool Matches(const KeyFunctionBlock& entry, const KeyFunctionBlock& block) {
    if (entry.BaseType() != block.BaseType()) return false;
    if (block.BaseType() == KeyFunctionBlock::kTypeMacro) return true;
    return entry.RepeatCount() == block.RepeatCount() && SameEvents(entry, block);
}
}  // namespace

// Once MacroManagement is folded into MacroSelect, every item has exactly one row, so find_if
// always finds one. The returned reference points into the static table and stays valid for the
// whole run.
const KeyFunctionBlock& DefaultBlock(KeyFunctionItem item) {
    if (item == I::MacroManagement) item = I::MacroSelect;
    const auto row = std::find_if(std::begin(kCatalogue), std::end(kCatalogue),
                                  [item](const CatalogueRow& r) { return r.item == item; });
    return row->block;
}

// Scans kMenuOrder linearly and returns the first entry whose default matches; returns nullopt
// when none does.
std::optional<KeyFunctionItem> MatchKeyFunction(const KeyFunctionBlock& block) {
    for (KeyFunctionItem item : kMenuOrder)
        if (Matches(DefaultBlock(item), block)) return item;
    return std::nullopt;
}

bool ResolveKeyFunction(KeyFunctionBlock& block) {
    // Only blocks with id 0 and at least one event are resolved. A block that already has an id,
    // or one that is empty, is left untouched.
    if (block.FunctionId() != 0 || block.EventCount() == 0) return false;
    const std::optional<KeyFunctionItem> item = MatchKeyFunction(block);
    if (!item) {
        // An event sequence no entry recognises is replaced whole by the key-off default block.
        block = DefaultBlock(I::KeyDisabled);
        return true;
    }
    // A macro match leaves the block untouched and reports no change.
    if (block.BaseType() == KeyFunctionBlock::kTypeMacro) return false;
    // Only the id byte is copied, so the block keeps its own events. Example: a type-0 block with
    // repeat 0 and the single event 0x2001 matches MouseBtnLeft and gets id 0x0D.
    block.bytes[KeyFunctionBlock::kFunctionId] = DefaultBlock(*item).FunctionId();
    return true;
}

}  // namespace z310
