// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Profile files, macro stores and .macro files from outside: parsing must never read out of
// bounds, and whatever is accepted must survive normalisation and write back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "macro/macro_format.h"
#include "model/key_catalogue.h"
#include "model/profile_record.h"

namespace {
// Aborts the process when a condition fails, so the fuzzer records the input as a crash; unlike
// assert, it stays active in builds with NDEBUG.
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace z310;
    const std::span<const uint8_t> input(data, size);

    ProfileRecord profile;
    // An accepted profile must hold the input's bytes unchanged: its Bytes() are compared with the
    // input byte for byte.
    if (ParseProfileFile(input, profile)) {
        Check(std::memcmp(profile.Bytes().data(), data, size) == 0);
        // Resolving each key block on its own must not raise its event count above kMaxEvents.
        for (KeyBlockImage& image : profile.keyBlockImages) {
            ResolveKeyFunction(image.block);
            Check(image.block.UsedEvents() <= KeyFunctionBlock::kMaxEvents);
        }
        // After the block images are refreshed from the record, both the settings block and the
        // colour map must pass BlockSealed.
        RefreshRecordBlockImages(profile);
        Check(BlockSealed(profile.settingsBlock) && BlockSealed(profile.colourMap));
    }

    auto store = std::make_unique<MacroStoreImage>();
    if (ParseMacroStore(input, *store)) {
        Check(store->Count() <= MacroStoreImage::kCapacity);
        for (int i = 0; i < store->Count(); ++i) {
            const MacroRecord& r = store->records[static_cast<size_t>(i)];
            Check(r.Name().size() <= static_cast<size_t>(MacroRecord::kMaxNameChars));
            // Comparing a block with itself must hold for any parsed events, which runs the
            // comparison over every accepted block.
            Check(SameEvents(r.block, r.block));
            KeyFunctionBlock block = r.block;
            ResolveKeyFunction(block);
        }
        // Sealing an accepted store again must leave its bytes exactly as read.
        store->Seal();
        Check(std::memcmp(store->Bytes().data(), data, size) == 0);
    }

    MacroRecord macro;
    // A parsed .macro file, serialised again, must give back the input's bytes.
    if (ParseMacroExport(input, macro)) {
        const MacroExportFile file = SerialiseMacroExport(macro);
        Check(std::memcmp(file.data(), data, size) == 0);
    }

    // Any first kSize bytes are also taken as a raw key function block, bypassing the file
    // parsers, so resolving and matching see unchecked blocks.
    if (size >= KeyFunctionBlock::kSize) {
        KeyFunctionBlock block;
        std::memcpy(block.bytes.data(), data, KeyFunctionBlock::kSize);
        ResolveKeyFunction(block);
        MatchKeyFunction(block);
    }
    return 0;
}
