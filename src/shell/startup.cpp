// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "shell/startup.h"

#include <QDir>
#include <QFile>
#include <memory>

#include "base/folders.h"
#include "device/class_device.h"
#include "device/hid_link.h"
#include "platform/hidapi/hidapi_transport.h"
#include "shell/registry.h"
#include "sim/control_pipe.h"
#include "sim/keyboard_firmware.h"
#include "sim/sim_transport.h"
#include "sim/virtual_keyboard.h"

namespace z310 {

namespace {
// Owns this run's transport; SetHidTransport hands out only a raw pointer to it, and StopTransport
// clears that pointer before the object is destroyed.
std::unique_ptr<HidTransport> g_transport;
// Drives the virtual keyboard of g_transport, so it goes first.
std::unique_ptr<sim::ControlPipe> g_controlPipe;
}  // namespace

// Every argument is checked against all five words, so an unknown argument is ignored, a repeated
// word changes nothing, and an empty list leaves every flag false.
CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine c;
    for (const QString& a : arguments) {
        if (a == QStringLiteral("Destroy")) c.destroy = true;
        if (a == QStringLiteral("DestroyDelete")) c.destroyDelete = true;
        if (a == QStringLiteral("Hide")) c.hide = true;
        if (a == QStringLiteral("Demo")) c.demo = true;
        if (a == QStringLiteral("Simulate")) c.simulate = true;
    }
    return c;
}

HidTransport* StartTransport(bool simulate) {
    // The pipe holds a reference to the previous virtual keyboard, so it is dropped before
    // g_transport is replaced and that keyboard goes away.
    g_controlPipe.reset();
    if (simulate) {
        auto sim = std::make_unique<sim::SimTransport>();
        sim::VirtualKeyboard& keyboard = sim->AddKeyboard();
        keyboard.SetFirmware(
            std::make_unique<sim::KeyboardFirmware>(sim::KeyboardFirmware::StatePath()));
        keyboard.Plug();
        // The pipe is opened only when the environment names a path; when Open fails,
        // g_controlPipe stays empty and the simulation runs without it.
        if (const QString control = sim::ControlPipe::PathFromEnvironment(); !control.isEmpty())
            g_controlPipe = sim::ControlPipe::Open(keyboard, control);
        g_transport = std::move(sim);
    } else {
        g_transport = std::make_unique<HidapiTransport>();
    }
    // Both events are looked up through Registry() at call time, so the callbacks hold no pointer
    // to the registry.
    g_transport->onDeviceChange = [] { Registry().HandleDeviceChange(); };
    g_transport->onDeviceData = [](HidDevice* hid, int reportId, const uint8_t* data, int size) {
        Registry().HandleInputReport(hid, reportId, data, size);
    };
    SetHidTransport(g_transport.get());
    return g_transport.get();
}

void StopTransport() {
    // The order matters: the pipe goes first, then the global pointer is cleared, and only then is
    // the transport destroyed.
    g_controlPipe.reset();
    SetHidTransport(nullptr);
    g_transport.reset();
}

sim::KeyboardFirmware* SimulatedKeyboardFirmware() {
    // Null unless this run's transport is the simulated one, and also null when the keyboard's
    // firmware is some other model than KeyboardFirmware.
    auto* sim = dynamic_cast<sim::SimTransport*>(g_transport.get());
    return sim ? dynamic_cast<sim::KeyboardFirmware*>(&sim->Keyboard().Firmware()) : nullptr;
}

void DeleteSettingsFiles() {
    const QString config = ConfigFolder();
    for (const char* name :
         {"config_main.ini", "lightSyncData.bin", "customDefineColor.txt", "macro.kuv"})
        QFile::remove(config + QLatin1String(name));
    // Each registered device object removes its own files; with none registered, only the shell's
    // four files are removed.
    for (int i = 0; i < Registry().Count(); ++i) Registry().Device(i)->DeleteSettingsFiles();
    QDir().rmdir(config);  // fails while other files remain, as intended
}

}  // namespace z310
