// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

// One layout per window: the same element list paints the state pictures and writes the
// element lines, so a rectangle and its drawing cannot drift apart.
namespace z310::skingen {

enum class State { Normal, Over, Down, Disable };

// How an element looks in its four states. Faces that the program paints over (hosts of
// native controls, captions, markers) look the same in every state.
enum class Face {
    None,           // captions, markers: the bare background
    Button,         // text button; the program writes the caption
    PrimaryButton,  // text button that closes a dialog with its main answer
    IconButton,     // picture-only button
    Tab,            // page tab of a radio group
    DropDown,       // button that opens a menu, chevron at the right
    Link,           // flat drop-down style of the main window's top line
    Radio,          // round indicator; its caption is a separate element
    Check,          // square indicator with its caption to the right
    Toggle,         // button that stays pressed while checked
    Row,            // selectable list row (profiles)
    Switch,         // sliding on/off switch
    Swatch,         // colour swatch: a ring around the colour area
    Slider,         // groove; the Down picture holds the filled groove
    PercentBar,     // trough; Over and Down hold the fill
    Spin,           // number box with increment and decrement halves
    Field,          // host of an edit
    ListBox,        // host of a list box
    Picker,         // host of a colour panel or bar
    Key,            // key of the keyboard picture
    Connector,      // linked area that lights with its button
};

enum class Glyph {
    None,
    Close,
    Minimise,
    Help,
    Update,
    Prev,
    Next,
    Folder,
    Import,
    Export,
    New,
    Delete,
    Copy,
    Up,
    Down,
    InsertDelay,
    InsertRecord,
    DeleteAll,
    Record,
    Keyboard,
    Mouse,
    MousePad,
    Headset,
    Speaker,
    Chassis,
    Fan,
    Hub,
    RgbMode,
    SingleMode,
    AddColour,
    Lock,
    WinLock,
    Mute,
    Clock,
    Repeat,
};

struct Element {
    QString name;
    QRect rect;
    Face face = Face::None;
    Glyph glyph = Glyph::None;
    bool once = false;              // disarmed while its own callback runs (dialog openers)
    std::optional<QRect> textArea;  // caption area in picture coordinates
    // An area that child skins are placed over: it is never hit and never drawn, so the
    // elements beneath it keep their own looks.
    bool inert = false;
    QColor tone;      // fill of percentage bars, ring of channel sliders
    int ticks = 0;    // slider positions to mark
    QString legend;   // key legend
    QRect lowerPart;  // second rectangle of an L-shaped key
};

struct Window {
    QString file;  // relative to the skins folder, '/' separated
    QSize size;
    bool topLevel = false;  // shaped window: Mask and TransparentColor
    std::vector<std::function<void(QPainter&)>> background;  // painted in order
    std::vector<Element> elements;
    // Marks the tinted pixels (black) when the plain darkness rule does not fit the drawing;
    // drawn at the picture scale given.
    std::function<QImage(const Window&, int scale)> colorMask;

    Element& Add(const QString& name, QRect rect, Face face = Face::None);
    const Element* Find(const QString& name) const;
    QRect RectOf(const QString& name) const;  // empty rectangle when missing
};

// Pictures are written at these scales: the plain file and its "@2x" twin.
inline constexpr int kScales[] = {1, 2};
// The twins' PNG quality: Qt's writer maps quality 100..0 to zlib level 0..9 (89: level 1).
// Higher levels save little (3.4 MB against 2.0 MB at level 6) and slow the draw by seconds.
inline constexpr int kPngQuality = 89;

// The file name of a picture's twin at a scale: "name@2x.png" beside "name.bmp" (the twins,
// four times the pixels, are compressed; the plain pictures stay bitmaps).
QString TwinName(const QString& file, int scale);

// A picture of size logical pixels at a scale, painted in logical coordinates.
QImage ScaledCanvas(QSize size, int scale);

// The composed picture of a window in one state, or its bare background (Hide), at a scale.
QImage RenderState(const Window& window, std::optional<State> state, int scale = 1);

// Writes the description file and its pictures below skinsFolder; false on a write error.
bool WriteWindow(const Window& window, const QString& skinsFolder);

// Saves a picture as a 24-bit Windows bitmap.
bool SaveBitmap(const QImage& image, const QString& path);
// Saves a picture as a 24-bit PNG.
bool SavePng(const QImage& image, const QString& path);
// Saves the picture draw makes at every scale: path and its twins.
bool SaveTwins(const std::function<QImage(int scale)>& draw, const QString& path);

}  // namespace z310::skingen
