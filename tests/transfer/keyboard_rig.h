// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QStringList>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "../support/sim_rig.h"
#include "device/class_device5294.h"
#include "device/keyboard_ui.h"
#include "model/device_image.h"
#include "platform/x11/repeat_rate.h"
#include "sim/keyboard_firmware.h"

// Test messages show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace z310::test {

// The session's repeat settings, without a desktop.
class FakeRepeatRate : public RepeatRate {
public:
    struct Write {
        int delayMs, intervalMs;
        bool store;
    };
    bool Available() const override { return available; }
    bool Read(int* delayMs, int* intervalMs) override {
        *delayMs = delay;
        *intervalMs = interval;
        return true;
    }
    bool Write(int delayMs, int intervalMs, bool store) override {
        delay = delayMs;
        interval = intervalMs;
        writes.push_back({delayMs, intervalMs, store});
        return true;
    }
    bool available = true;
    int delay = 660, interval = 40;
    std::vector<struct Write> writes;
};

class FakePicture : public KeyboardPicture {
public:
    struct Paint {
        uint32_t colour;
        int opacity;
    };
    void UnselectKeys() override { ++unselects; }
    void SetKeysSelectable(bool on) override { selectable = on; }
    void PaintKey(int key, uint32_t colour, int opacity) override { keys[key] = {colour, opacity}; }
    void PaintIndicator(int i, uint32_t colour, int opacity) override {
        indicators[i] = {colour, opacity};
    }
    void Redraw() override { ++redraws; }

    int unselects = 0, redraws = 0;
    bool selectable = true;
    std::map<int, Paint> keys, indicators;
};

class FakeUi : public KeyboardUi {
public:
    void SetUiBusy(bool on) override {
        busyDepth += on ? 1 : -1;
        maxBusyDepth = std::max(maxBusyDepth, busyDepth);
    }
    bool MainWindowVisible() const override { return visible; }
    void PostKeyAction(const TClassDevice&, uint8_t action) override {
        keyActions.push_back(action);
    }
    void RefreshPages() override { ++pageRefreshes; }
    void PlaceRepeatTestField() override { ++repeatFieldPlaced; }
    void RefreshBacklightPage() override { ++backlightRefreshes; }
    bool LedViewWanted(const TClassDevice&) const override { return ledViewWanted; }
    bool LedViewPossible(const TClassDevice&) const override { return ledViewPossible; }
    KeyboardPicture* Picture() override { return picture; }

    int busyDepth = 0, maxBusyDepth = 0, pageRefreshes = 0;
    int repeatFieldPlaced = 0, backlightRefreshes = 0;
    bool visible = false, ledViewWanted = false, ledViewPossible = true;
    std::vector<uint8_t> keyActions;
    KeyboardPicture* picture = nullptr;
};

// A keyboard object on a virtual keyboard that runs the keyboard's firmware, with a fake
// clock, a temporary program folder, and the windows and the desktop faked.
class KeyboardRig {
public:
    explicit KeyboardRig(QString statePath = QString()) {
        auto fw = std::make_unique<sim::KeyboardFirmware>(std::move(statePath));
        firmware = fw.get();
        rig.keyboard().SetFirmware(std::move(fw));
        SetRepeatRate(&repeat);
        keyboard = std::make_unique<TClassDevice5294>();
        keyboard->SetUi(&ui);
        rig.RouteTo(keyboard.get());
    }
    ~KeyboardRig() {
        keyboard.reset();
        SetRepeatRate(nullptr);
    }

    // Plugs the keyboard in and lets the object connect; the trace starts afterwards.
    void Connect(bool clearTrace = true) {
        rig.keyboard().Plug();
        rig.Pump();
        keyboard->Poll();
        if (clearTrace) rig.ClearTrace();
    }

    // What the host sent, one entry per transfer: "01" for a command, "05 256 59" for a
    // block command with its address and length, "get 16" and "set 32" for feature reports.
    QStringList Commands() const {
        QStringList out;
        for (const QString& e : rig.TraceEvents()) {
            const QStringList f = e.split(' ');
            if (f.size() < 3 || f[0] != "H>D") continue;
            if (f[1] == "get-feature" || f[1] == "set-feature") {
                out << QString("%1 %2").arg(f[1].left(3)).arg(f[2].toInt(nullptr, 16));
            } else if (f[1] == "out" && f.size() >= 7) {
                const int command = f[3].toInt(nullptr, 16);
                QString c = f[3];
                if (command >= 3 && command <= 5)
                    c += QString(" %1 %2")
                             .arg(f[4].toInt(nullptr, 16) | f[5].toInt(nullptr, 16) << 8)
                             .arg(f[6].toInt(nullptr, 16));
                out << c;
            }
        }
        return out;
    }
    // The bytes of the output reports with this command, after the report id.
    std::vector<std::vector<int>> Outputs(int command) const {
        std::vector<std::vector<int>> out;
        for (const QString& e : rig.TraceEvents()) {
            const QStringList f = e.split(' ');
            if (f.size() < 4 || f[0] != "H>D" || f[1] != "out" ||
                f[3].toInt(nullptr, 16) != command)
                continue;
            std::vector<int> bytes;
            for (int i = 3; i < f.size(); ++i) bytes.push_back(f[i].toInt(nullptr, 16));
            out.push_back(bytes);
        }
        return out;
    }
    // Pumps until the firmware has taken command, at most limitMs of fake time.
    bool PumpUntilCommand(uint8_t command, int limitMs = 10000) {
        bool seen = false;
        firmware->SetCommandObserver([&](uint8_t c) { seen = seen || c == command; });
        for (int i = 0; i < limitMs && !seen; ++i) rig.Pump();
        firmware->SetCommandObserver(nullptr);
        return seen;
    }

    ProfileRecord& Profile(int index) { return TheProfileStore()[static_cast<size_t>(index)]; }
    // The firmware's memory at address, as many bytes as the span holds.
    std::vector<uint8_t> Memory(int address, int count) const {
        const auto& m = firmware->GetMemory();
        return std::vector<uint8_t>(m.begin() + address, m.begin() + address + count);
    }

    SimRig rig;
    FakeUi ui;
    FakeRepeatRate repeat;
    sim::KeyboardFirmware* firmware = nullptr;
    std::unique_ptr<TClassDevice5294> keyboard;
};

template <size_t N>
std::vector<uint8_t> Bytes(const std::array<uint8_t, N>& a) {
    return std::vector<uint8_t>(a.begin(), a.end());
}

// The commands of a block write or read: chunks of at most 59 bytes.
inline QStringList Chunks(const char* command, int address, int count) {
    QStringList out;
    for (int done = 0; done < count; done += 59)
        out << QString("%1 %2 %3").arg(command).arg(address + done).arg(std::min(59, count - done));
    return out;
}

// The host side of the connection: state requests, the LED layout, the image read back.
inline QStringList ConnectionSequence() {
    return QStringList{"01",     "01", "get 16", "get 17", "get 19",
                       "get 18", "23", "01",     "get 20", "get 21"} +
           Chunks("03", 384, 1024);
}

}  // namespace z310::test
