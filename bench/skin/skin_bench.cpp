// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Composing skins: a whole 1000 x 700 window of 150 elements, one hover step, and one box
// selection over the 126 tinted keys of a keyboard picture.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "skin/skin.h"

namespace {

using namespace z310;

// Keys sit at x = 20 + column * 46 and y = 200 + row * 46 as 40-pixel squares. The last key ends
// at x 980 and y 470, inside the 1000 x 700 face.
constexpr int kWidth = 1000, kHeight = 700;
constexpr int kKeyColumns = 21, kKeyRows = 6, kKeys = kKeyColumns * kKeyRows;
constexpr int kKeyTop = 200, kKeyPitch = 46, kKeySize = 40, kKeyLeft = 20;

// The background's red rises with x / 8 and its blue with y / 6, both wrapped to 0..255. For
// example, x = 999 adds 124 to the red. Each key's inner 32 x 32 square is filled with the key
// colour, leaving a 4-pixel border of background.
QImage Face(QRgb base, QRgb key) {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            img.setPixel(
                x, y,
                qRgb((qRed(base) + x / 8) & 0xFF, qGreen(base), (qBlue(base) + y / 6) & 0xFF));
    for (int k = 0; k < kKeys; ++k) {
        const int x = kKeyLeft + (k % kKeyColumns) * kKeyPitch;
        const int y = kKeyTop + (k / kKeyColumns) * kKeyPitch;
        for (int dy = 4; dy < kKeySize - 4; ++dy)
            for (int dx = 4; dx < kKeySize - 4; ++dx) img.setPixel(x + dx, y + dy, key);
    }
    return img;
}

// 126 tinted keys, 8 captioned check buttons, 6 sliders, 6 percentage bars, 4 swatches.
class SkinFixture {
public:
    // Writes three face bitmaps and an ini whose [BUTTONPOS] entries are numbered 1 to 150: 126
    // keys, 8 checks, 6 sliders, 6 bars and 4 swatches.
    SkinFixture() {
        const QString f = dir.path() + '/';
        Face(qRgb(40, 40, 48), qRgb(20, 20, 20)).save(f + "normal.bmp", "BMP");
        Face(qRgb(70, 70, 90), qRgb(30, 30, 30)).save(f + "over.bmp", "BMP");
        Face(qRgb(120, 40, 40), qRgb(40, 20, 20)).save(f + "down.bmp", "BMP");
        QString text = "[SCREEN]\nNormal=normal.bmp\nOver=over.bmp\nDown=down.bmp\n[BUTTONPOS]\n";
        int n = 0;
        auto line = [&](const QString& v) { text += QString("%1=%2\n").arg(++n).arg(v); };
        for (int k = 0; k < kKeys; ++k)
            line(QString("KEY_%1, %2,%3,%4,%4")
                     .arg(k)
                     .arg(kKeyLeft + (k % kKeyColumns) * kKeyPitch)
                     .arg(kKeyTop + (k / kKeyColumns) * kKeyPitch)
                     .arg(kKeySize));
        for (int i = 0; i < 8; ++i) line(QString("Check%1, %2,20,110,24").arg(i).arg(20 + i * 120));
        for (int i = 0; i < 6; ++i)
            line(QString("Slider%1, %2,70,140,12").arg(i).arg(20 + i * 160));
        for (int i = 0; i < 6; ++i) line(QString("Bar%1, %2,110,140,20").arg(i).arg(20 + i * 160));
        for (int i = 0; i < 4; ++i) line(QString("Swatch%1, %2,150,40,30").arg(i).arg(20 + i * 60));
        QFile ini(f + "skin.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write(text.toUtf8());
        ini.close();

        owner.resize(kWidth, kHeight);
        // The button callback does nothing, so the benchmarks time only composing and mouse
        // handling.
        skin = CreateSkin(
            f, "skin.ini", &owner, [](TSkin*, TSkinButton*) {}, 0, 0);
        for (int k = 0; k < kKeys; ++k) {
            const QString key = QString("KEY_%1").arg(k);
            skin->MakeTint(key, 100);
            // Each key gets its own colour: k * 2 runs from 0 to 250, and 255 - k * 2 from 255
            // down to 5.
            skin->SetSwatchColor(key, MakeColour(k * 2, 255 - k * 2, 128), 100, false);
        }
        for (int i = 0; i < 8; ++i) {
            const QString c = QString("Check%1").arg(i);
            skin->MakeCheckButton(c, 1, false);
            skin->SetCaptionColors4(c, QString("Option %1").arg(i), 0, 10, kFontBold, 0x808080,
                                    0xC0C0C0, 0xFFFFFF, 0x4B4B4B);
        }
        for (int i = 0; i < 6; ++i) {
            skin->MakeSlider(QString("Slider%1").arg(i), 0, 31, i * 5, false, false, false, 0, 0, 0,
                             0, false);
            skin->MakePercentBar(QString("Bar%1").arg(i), 0, 255, i * 40, 0, true, false);
        }
        for (int i = 0; i < 4; ++i) {
            skin->MakeSwatch(QString("Swatch%1").arg(i), false);
            skin->SetSwatchColor(QString("Swatch%1").arg(i), MakeColour(i * 60, 90, 200), 0, false);
        }
        skin->SetBoxSelect(true);
        skin->SetBoxSelectEnabled(true);
        // Everything is composed once here, so the fixture's set-up falls outside the timed loops.
        skin->Flush(true);
    }

    QTemporaryDir dir;
    QWidget owner;
    // The skin is declared last, so it is destroyed before the owner widget and the folder it was
    // built from.
    std::unique_ptr<TSkin> skin;
};

SkinFixture& Fixture() {
    // The fixture is built on first use and shared by all three benchmarks. Mouse state is reset
    // after hovering, and keys left checked by the box selection stay checked.
    static SkinFixture fixture;
    return fixture;
}

void BM_ComposeWholeSkin(benchmark::State& state) {
    TSkin& skin = *Fixture().skin;
    for (auto _ : state) skin.Redraw(QString(), false);
    state.counters["elements"] = static_cast<double>(skin.Buttons().size());
}
BENCHMARK(BM_ComposeWholeSkin)->Unit(benchmark::kMillisecond);

// The mouse moves from one caption button onto the next: one leaves, one becomes hot.
void BM_HoverStep(benchmark::State& state) {
    TSkin& skin = *Fixture().skin;
    int i = 0;
    for (auto _ : state) {
        // The point is x = 20 + (i % 8) * 120 + 50 and y = 30, the middle of a check button. For
        // example, i = 3 gives 430, inside Check3 at 380 to 490, so every step leaves one button
        // and enters the next.
        skin.ProcessMouse(20 + (i % 8) * 120 + 50, 30, false, true);
        ++i;
    }
    // The hover state is cleared so that it does not carry into the box selection benchmark.
    skin.ResetMouse();
}
BENCHMARK(BM_HoverStep)->Unit(benchmark::kMicrosecond);

// Press on free space, drag over all 126 keys, release: every key's look and flag changes.
void BM_BoxSelection126Keys(benchmark::State& state) {
    TSkin& skin = *Fixture().skin;
    for (auto _ : state) {
        // The point (5, 190) lies left of the first key and above the first row, on free space.
        // The drag to (995, 695) spans every key, which reach only to 980 and 470.
        skin.ProcessMouse(5, 190, true, true);
        skin.ProcessMouse(995, 695, true, true);
        skin.ProcessMouse(995, 695, false, true);
    }
    int checked = 0;
    // Counts the keys left checked after the last iteration.
    for (const auto& b : skin.Buttons()) checked += b->name.startsWith("KEY_") && b->checked;
    state.counters["keys_checked"] = checked;
}
BENCHMARK(BM_BoxSelection126Keys)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the benchmark run without a display unless one is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Reads the benchmark library's own command-line flags after the application has taken its
    // own.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
