// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QRect>
#include <QString>

class QLineEdit;
class QWidget;

namespace z310 {

class TClassDevice;
class TSkin;

// What the update window needs of the shell: the devices, the count on the main window and
// the flashing itself, which the main window drives.
class UpdateHost {
public:
    virtual ~UpdateHost() = default;

    virtual int DeviceCount() const = 0;
    // nullptr outside the registry.
    virtual TClassDevice* Device(int index) const = 0;
    virtual TClassDevice* CurrentDevice() const = 0;
    virtual bool CanUpdateFirmware(const TClassDevice& device) const = 0;
    virtual void SetUpdateCount(int count) = 0;
    // 0 when the image was flashed; anything else when it was refused, declined or failed.
    virtual int RunFirmwareUpdate(TClassDevice& device, QLineEdit* edit, bool confirm,
                                  const QString& caption, const QString& progress, TSkin* skin) = 0;
    // The main window's bounds, which the update window is centred over.
    virtual QRect Bounds() const = 0;
    // A modal window of the shell opens or closes over the main window.
    virtual void ModalOpened(QWidget* window) = 0;
    virtual void ModalClosed() = 0;
};

}  // namespace z310
