// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "style.h"
#include "windows.h"

// The keyboard picture: a full-size keyboard with the ISO Enter, five programmable keys at
// the left, three function keys and the five indicators above the number pad.
namespace z310::skingen {

namespace {

// Draws the keyboard picture window, where one grid unit is 32 px. KeySpecs lists every key in
// units relative to its block, and Cell turns each entry into pixel rectangles that become Key
// elements. A background layer paints the case, plate, emblem and lamp legends. The Enter key is
// one element with a second rectangle, and its two parts are joined into single outlines.
// PaintKeyCap draws one key from its rectangle, lower part, glyph and legend for a given state.
// KeyboardMask gives the window a mask that is black on key tops and lamp windows and white
// elsewhere. kLamps sets the order of both the lamp elements and the lamp legends.
constexpr int kUnit = 32;
constexpr int kRowF = 34;    // top of the function-key row
constexpr int kRow1 = 78;    // top of the number row
constexpr int kMainX = 60;   // left of the main block
constexpr int kNavX = 556;   // left of the navigation block
constexpr int kPadX = 668;   // left of the number pad
constexpr int kMacroX = 16;  // programmable keys

// Used for both glyphs and text on key tops.
const QColor kLegend(0xD0, 0xD4, 0xDA);

// Every entry in the table gives width and height explicitly. The legend and glyph defaults let
// entries leave out whichever of the two they do not use.
struct KeySpec {
    const char* name;
    int blockX;
    double x;  // units from the block's left
    int row;   // 0 function row, 1..5 main rows
    double w = 1;
    double h = 1;
    const char* legend = "";
    Glyph glyph = Glyph::None;
};

int RowTop(int row) {
    // Row 0 starts at 34 and row 1 at 78. Each later row is 32 px lower, so row 5 starts at 206.
    // This leaves a 12 px gap under the function row.
    return row == 0 ? kRowF : kRow1 + (row - 1) * kUnit;
}

QRect Cell(int blockX, double x, int row, double w, double h) {
    // Left and right edges are rounded separately and the width is their difference, so
    // neighbouring keys share an exact edge. For example, KEY_RSHIFT at 12.25 units wide 2.75
    // spans 452 to 540.
    const int left = blockX + static_cast<int>(std::lround(x * kUnit));
    const int right = blockX + static_cast<int>(std::lround((x + w) * kUnit));
    const int top = RowTop(row);
    return QRect(left, top, right - left, static_cast<int>(std::lround(h * kUnit)));
}

std::vector<KeySpec> KeySpecs() {
    std::vector<KeySpec> keys = {
        {"KEY_ESC", kMainX, 0, 0, 1, 1, "Esc"},
        {"KEY_PRINTSCREEN", kNavX, 0, 0, 1, 1, "PrtSc"},
        {"KEY_SCROLLLOCK", kNavX, 1, 0, 1, 1, "ScrLk"},
        {"KEY_PAUSEBREAK", kNavX, 2, 0, 1, 1, "Pause"},
        {"KEY_WIN_LOCK", kPadX, 0.5, 0, 1, 1, "", Glyph::WinLock},
        {"KEY_KEY_LOCK", kPadX, 1.5, 0, 1, 1, "", Glyph::Lock},
        {"KEY_MUTE", kPadX, 2.5, 0, 1, 1, "", Glyph::Mute},

        {"KEY_GRAVE_ACCENT", kMainX, 0, 1, 1, 1, "`"},
        {"KEY_DASH", kMainX, 11, 1, 1, 1, "-"},
        {"KEY_EQU", kMainX, 12, 1, 1, 1, "="},
        {"KEY_BACKSPACE", kMainX, 13, 1, 2, 1, "Backspace"},
        {"KEY_INSERT", kNavX, 0, 1, 1, 1, "Ins"},
        {"KEY_HOME", kNavX, 1, 1, 1, 1, "Home"},
        {"KEY_PAGEUP", kNavX, 2, 1, 1, 1, "PgUp"},
        {"KEY_NUMLOCK", kPadX, 0, 1, 1, 1, "Num"},
        {"KEY_NDIV", kPadX, 1, 1, 1, 1, "/"},
        {"KEY_NMUL", kPadX, 2, 1, 1, 1, "*"},
        {"KEY_NSUB", kPadX, 3, 1, 1, 1, "-"},

        {"KEY_TAB", kMainX, 0, 2, 1.5, 1, "Tab"},
        {"KEY_LBRACKETS", kMainX, 11.5, 2, 1, 1, "["},
        {"KEY_RBRACKETS", kMainX, 12.5, 2, 1, 1, "]"},
        {"KEY_DELETE", kNavX, 0, 2, 1, 1, "Del"},
        {"KEY_END", kNavX, 1, 2, 1, 1, "End"},
        {"KEY_PAGEDOWN", kNavX, 2, 2, 1, 1, "PgDn"},
        {"KEY_N7", kPadX, 0, 2, 1, 1, "7"},
        {"KEY_N8", kPadX, 1, 2, 1, 1, "8"},
        {"KEY_N9", kPadX, 2, 2, 1, 1, "9"},
        {"KEY_NADD", kPadX, 3, 2, 1, 2, "+"},

        {"KEY_CAPSLOCK", kMainX, 0, 3, 1.75, 1, "Caps"},
        {"KEY_SEMICOLON", kMainX, 10.75, 3, 1, 1, ";"},
        {"KEY_QUOTATION_MARK", kMainX, 11.75, 3, 1, 1, "'"},
        // The ISO key left of Enter shares its place with the ANSI backslash.
        {"KEY_BACK_OBLIQUELINE", kMainX, 12.75, 3, 1, 1, "#"},
        {"KEY_N4", kPadX, 0, 3, 1, 1, "4"},
        {"KEY_N5", kPadX, 1, 3, 1, 1, "5"},
        {"KEY_N6", kPadX, 2, 3, 1, 1, "6"},

        {"KEY_LSHIFT", kMainX, 0, 4, 1.25, 1, "Shift"},
        {"KEY_NONUS_BACK_OBLIQUELINE", kMainX, 1.25, 4, 1, 1, "\\"},
        {"KEY_COMMA", kMainX, 9.25, 4, 1, 1, ","},
        {"KEY_DOT", kMainX, 10.25, 4, 1, 1, "."},
        {"KEY_OBLIQUELINE", kMainX, 11.25, 4, 1, 1, "/"},
        {"KEY_RSHIFT", kMainX, 12.25, 4, 2.75, 1, "Shift"},
        {"KEY_UP", kNavX, 1, 4, 1, 1, "\u2191"},
        {"KEY_N1", kPadX, 0, 4, 1, 1, "1"},
        {"KEY_N2", kPadX, 1, 4, 1, 1, "2"},
        {"KEY_N3", kPadX, 2, 4, 1, 1, "3"},
        {"KEY_NENTER", kPadX, 3, 4, 1, 2, "\u21B5"},

        {"KEY_LCTRL", kMainX, 0, 5, 1.25, 1, "Ctrl"},
        {"KEY_LWIN", kMainX, 1.25, 5, 1.25, 1, "Win"},
        {"KEY_LALT", kMainX, 2.5, 5, 1.25, 1, "Alt"},
        {"KEY_SPACE", kMainX, 3.75, 5, 5.75, 1, ""},
        {"KEY_RALT", kMainX, 9.5, 5, 1.25, 1, "Alt"},
        {"KEY_RWIN", kMainX, 10.75, 5, 1, 1, "Win"},
        {"KEY_FN", kMainX, 11.75, 5, 1, 1, "Fn"},
        {"KEY_APP", kMainX, 12.75, 5, 1, 1, "Menu"},
        {"KEY_RCTRL", kMainX, 13.75, 5, 1.25, 1, "Ctrl"},
        {"KEY_LEFT", kNavX, 0, 5, 1, 1, "\u2190"},
        {"KEY_DOWN", kNavX, 1, 5, 1, 1, "\u2193"},
        {"KEY_RIGHT", kNavX, 2, 5, 1, 1, "\u2192"},
        {"KEY_N0", kPadX, 0, 5, 2, 1, "0"},
        {"KEY_NDOT", kPadX, 2, 5, 1, 1, "."},
    };
    static const char* const kFKeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                         "F7", "F8", "F9", "F10", "F11", "F12"};
    static const char* const kFNames[] = {"KEY_F1", "KEY_F2",  "KEY_F3",  "KEY_F4",
                                          "KEY_F5", "KEY_F6",  "KEY_F7",  "KEY_F8",
                                          "KEY_F9", "KEY_F10", "KEY_F11", "KEY_F12"};
    // Function keys come in groups of four with a half-unit gap after each group: F5 starts at 6.5
    // and F9 at 11. F12 ends at 15 units, flush with the right edge of Backspace.
    for (int i = 0; i < 12; ++i)
        keys.push_back({kFNames[i], kMainX, 2 + i + (i / 4) * 0.5, 0, 1, 1, kFKeys[i]});
    static const char* const kDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    static const char* const kDigitNames[] = {"KEY_1", "KEY_2", "KEY_3", "KEY_4", "KEY_5",
                                              "KEY_6", "KEY_7", "KEY_8", "KEY_9", "KEY_0"};
    // Digits start at unit 1, after the grave accent, so 0 sits at unit 10, just before the dash
    // at 11.
    for (int i = 0; i < 10; ++i)
        keys.push_back({kDigitNames[i], kMainX, 1.0 + i, 1, 1, 1, kDigits[i]});
    static const char* const kRows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // The row starts follow the left-hand wide keys: Tab is 1.5 units and Caps is 1.75. Left Shift
    // at 1.25 plus the one-unit ISO key gives 2.25.
    static const double kRowStart[3] = {1.5, 1.75, 2.25};
    static const char* const kLetterNames[3][10] = {
        {"KEY_Q", "KEY_W", "KEY_E", "KEY_R", "KEY_T", "KEY_Y", "KEY_U", "KEY_I", "KEY_O", "KEY_P"},
        {"KEY_A", "KEY_S", "KEY_D", "KEY_F", "KEY_G", "KEY_H", "KEY_J", "KEY_K", "KEY_L"},
        {"KEY_Z", "KEY_X", "KEY_C", "KEY_V", "KEY_B", "KEY_N", "KEY_M"}};
    static const char* const kLetters[26] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O",
                                             "P", "A", "S", "D", "F", "G", "H", "J", "K",
                                             "L", "Z", "X", "C", "V", "B", "N", "M"};
    // kLetters is read with one running counter across all three rows. Its order must therefore
    // match the rows Q to P, A to L and Z to M, in the same order as kLetterNames.
    int letter = 0;
    // Each row string is walked until its terminating zero, which gives ten, nine and seven keys.
    // r plus 2 places them on main rows 2 to 4.
    for (int r = 0; r < 3; ++r)
        for (int i = 0; kRows[r][i]; ++i)
            keys.push_back(
                {kLetterNames[r][i], kMainX, kRowStart[r] + i, r + 2, 1, 1, kLetters[letter++]});
    static const char* const kMacroNames[] = {"KEY_G1", "KEY_G2", "KEY_G3", "KEY_G4", "KEY_G5"};
    static const char* const kMacroLegends[] = {"G1", "G2", "G3", "G4", "G5"};
    // The programmable keys sit in column 0 of their own block, one per main row from 1 to 5.
    for (int i = 0; i < 5; ++i)
        keys.push_back({kMacroNames[i], kMacroX, 0, i + 1, 1, 1, kMacroLegends[i]});
    return keys;
}

QRect EnterTop() {
    // The upper part spans 13.5 to 15 units on row 2. The lower part spans 13.75 to 15 units on
    // row 3. Both end at the same right edge, 540 px.
    return Cell(kMainX, 13.5, 2, 1.5, 1);
}
QRect EnterLower() {
    return Cell(kMainX, 13.75, 3, 1.25, 1);
}

QPainterPath RoundedUnion(const QRectF& a, const QRectF& b, double radius) {
    QPainterPath pa, pb;
    pa.addRoundedRect(a, radius, radius);
    pb.addRoundedRect(b, radius, radius);
    // Simplifying removes the inner edges where the two shapes overlap, so filling and outlining
    // treat them as one shape.
    return pa.united(pb).simplified();
}

QPainterPath CapPath(const Element& e) {
    const QRectF outer = QRectF(e.rect).adjusted(2, 2, -2, -2);
    if (e.lowerPart.isEmpty()) {
        QPainterPath path;
        path.addRoundedRect(outer, 4, 4);
        return path;
    }
    // The lower part is stretched 8 px upward so it overlaps the upper cap. For Enter, the upper
    // cap ends at y 140 after its 2 px inset, and the stretched lower part starts at 134, which
    // gives a 6 px overlap.
    const QRectF lower = QRectF(e.lowerPart).adjusted(2, -8, -2, -2);
    return RoundedUnion(outer, lower, 4);
}

QPainterPath TopPath(const Element& e) {
    const QRectF top = QRectF(KeyTop(e.rect));
    if (e.lowerPart.isEmpty()) {
        QPainterPath path;
        path.addRoundedRect(top, 3, 3);
        return path;
    }
    const QRect lower = KeyTop(e.lowerPart);
    // The lower key top is stretched 12 px upward. For Enter, the upper top ends at 135 and the
    // lower one then starts at 134. That 1 px overlap is what joins them.
    return RoundedUnion(top, QRectF(lower).adjusted(0, -12, 0, 0), 3);
}

// The five indicator lamps, in the order the keyboard reports them.
struct Lamp {
    const char* name;
    const char* legend;
};
// Both the lamp elements and the lamp legends take their positions from this order.
constexpr Lamp kLamps[] = {{"STATE_LED_NUM_LOCK", "1"},
                           {"STATE_LED_CAPS_LOCK", "A"},
                           {"STATE_LED_SCROLL_LOCK", "S"},
                           {"STATE_LED_WIN_LOCK", "W"},
                           {"STATE_LED_BTL", "\u263C"}};

QRect LampRect(int i) {
    // Lamps are 22 by 18 px on a 25 px pitch, starting 4 px inside the number pad; the fifth lamp
    // spans 772 to 794.
    return QRect(kPadX + 4 + i * 25, 13, 22, 18);
}
QRect LampWindow(const QRect& lamp) {
    // The window takes the right part of the lamp. The 10 px on its left are kept for the legend
    // drawn by PaintCase.
    return QRect(lamp.left() + 9, lamp.top() + 6, 12, 6);
}

void PaintCase(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    // The half-pixel inset puts the 1 px outline on pixel centres, so with antialiasing on the
    // line stays sharp.
    const QRectF body(4.5, 4.5, kKeyboardSize.width() - 9, kKeyboardSize.height() - 9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    // The shadow is the body shape moved 2 px down in translucent black. It is drawn first, so
    // only the strip below the body stays visible.
    p.drawRoundedRect(body.translated(0, 2), 12, 12);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, QColor(0x1F, 0x22, 0x27));
    g.setColorAt(1, QColor(0x12, 0x14, 0x17));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x2E, 0x32, 0x39), 1));
    p.drawRoundedRect(body, 12, 12);
    // The plate the keys sit in.
    const QRectF plate(kMacroX - 3.5, kRowF - 3.5, kKeyboardSize.width() - 2 * kMacroX + 7,
                       kKeyboardSize.height() - kRowF - 10);
    p.setPen(QPen(QColor(0x0A, 0x0B, 0x0D), 1));
    p.setBrush(QColor(0x0E, 0x10, 0x12));
    p.drawRoundedRect(plate, 6, 6);
    // An underglow line along the front edge.
    QLinearGradient glow(body.left(), 0, body.right(), 0);
    glow.setColorAt(0, QColor(0xE3, 0x2B, 0x3D, 0));
    glow.setColorAt(0.5, colour::kAccent);
    glow.setColorAt(1, QColor(0xE3, 0x2B, 0x3D, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawRect(QRectF(body.left() + 40, body.bottom() - 2.5, body.width() - 80, 1.5));
    // The emblem sits above the function row (rows start at 34), at the left of the main block.
    PaintEmblem(p, QRect(kMainX + 2, 11, 20, 20));
    QFont lampFont;
    lampFont.setPixelSize(9);
    lampFont.setBold(true);
    p.setFont(lampFont);
    for (int i = 0; i < 5; ++i) {
        const QRect lamp = LampRect(i);
        p.setPen(QColor(0x6A, 0x70, 0x79));
        p.drawText(QRect(lamp.left(), lamp.top(), 10, lamp.height()), Qt::AlignCenter,
                   kLamps[i].legend);
        const QRect window = LampWindow(lamp);
        p.setPen(QPen(QColor(0x2C, 0x30, 0x36), 1));
        p.setBrush(QColor(0x08, 0x09, 0x0A));
        p.drawRoundedRect(QRectF(window).adjusted(-0.5, -0.5, 0.5, 0.5), 3, 3);
    }
}

// Antialiasing is off, so edges get no intermediate greys. The canvas holds only pure black on key
// tops and lamp windows and pure white elsewhere.
QImage KeyboardMask(const Window& w, int scale) {
    QImage mask = ScaledCanvas(w.size, scale);
    mask.fill(Qt::white);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const Element& e : w.elements)
        if (e.face == Face::Key) p.drawPath(TopPath(e));
    for (int i = 0; i < 5; ++i) p.drawRoundedRect(LampWindow(LampRect(i)), 3, 3);
    return mask;
}

}  // namespace

QRect KeyTop(const QRect& cell) {
    // A 32 px cell gives a 22 by 21 top. The larger bottom inset leaves the front of the cap
    // showing below it.
    return cell.adjusted(5, 4, -5, -7);
}

void PaintKeyCap(QPainter& p, const Element& e, State s) {
    const QPainterPath cap = CapPath(e);
    const QPainterPath top = TopPath(e);
    // In the Over state both the side gradient and the outline are lighter.
    const bool hot = s == State::Over;
    const QRect lowest = e.lowerPart.isEmpty() ? e.rect : e.lowerPart;
    // The gradient runs from the top of the key to the bottom of its lowest part, so Enter's two
    // parts share one continuous shade.
    QLinearGradient side(QPointF(0, e.rect.top()), QPointF(0, lowest.bottom()));
    side.setColorAt(0, hot ? QColor(0x4A, 0x50, 0x59) : QColor(0x36, 0x3A, 0x41));
    side.setColorAt(1, hot ? QColor(0x2A, 0x2E, 0x34) : QColor(0x1C, 0x1E, 0x22));
    p.setPen(QPen(hot ? QColor(0x80, 0x87, 0x91) : QColor(0x04, 0x05, 0x06), 1));
    p.setBrush(side);
    p.drawPath(cap);
    p.setPen(QPen(QColor(0x0A, 0x0B, 0x0D), 1));
    p.setBrush(QColor(0x16, 0x18, 0x1B));
    p.drawPath(top);
    // A pressed key gets a 2 px light outline over the whole cap.
    if (s == State::Down) {
        p.setPen(QPen(QColor(0xF4, 0xF6, 0xF8), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(cap);
    }
    const QRect face = KeyTop(e.rect);
    if (e.glyph != Glyph::None) {
        PaintGlyph(p, QRectF(face.center().x() - 7.5, face.center().y() - 7, 15, 15), e.glyph,
                   kLegend);
        return;
    }
    if (e.legend.isEmpty()) return;
    // Letters and digits large, numbered keys medium, names small.
    const bool single = e.legend.size() == 1;
    const bool numbered = !single && e.legend.size() <= 3 && e.legend[1].isDigit();
    QFont font(single || numbered ? QStringLiteral("DejaVu Sans")
                                  : QStringLiteral("DejaVu Sans Condensed"));
    font.setPixelSize(single ? 13 : numbered ? 11 : 8);
    font.setBold(single || numbered);
    p.setFont(font);
    p.setPen(kLegend);
    // The text box is 2 px wider than the key top on each side.
    p.drawText(face.adjusted(-2, 0, 2, 0), Qt::AlignCenter, e.legend);
}

Window KeyboardPicture() {
    Window w;
    w.file = "Z310/skin_keyboard.ini";
    w.size = kKeyboardSize;
    AddLayer(w, [](QPainter& p) {
        p.fillRect(QRect(QPoint(0, 0), kKeyboardSize), colour::kCard);
        PaintCase(p);
    });
    for (const KeySpec& k : KeySpecs()) {
        Element& e = w.Add(k.name, Cell(k.blockX, k.x, k.row, k.w, k.h), Face::Key);
        // Converting from UTF-8 turns each arrow literal into a single character, so it counts as
        // a single legend.
        e.legend = QString::fromUtf8(k.legend);
        e.glyph = k.glyph;
    }
    // Enter is added after the table keys and carries its lower rectangle, so CapPath and TopPath
    // draw both parts as one key.
    Element& enter = w.Add("KEY_ENTER", EnterTop(), Face::Key);
    enter.lowerPart = EnterLower();
    enter.legend = "Enter";
    // Drawn with KEY_ENTER in every state; only its rectangle is needed here.
    w.Add("KEY_ENTER_EXT", EnterLower());
    // Kept as elements but hidden by the program, or not part of this layout: they sit on
    // bare case where neither drawing nor tint shows.
    static const char* const kUnseen[] = {"KEY_G6",
                                          "KEY_G7",
                                          "KEY_G8",
                                          "KEY_G9",
                                          "KEY_G10",
                                          "KEY_SCROLL_FUNC",
                                          "KEY_PREV_TRACK",
                                          "KEY_PLAY_PAUSE",
                                          "KEY_NEXT_TRACK",
                                          "KEY_BACK_OBLIQUELINE1",
                                          "KEY_BACK_NONUS_PRIME",
                                          "KEY_K56"};
    // Twelve 20 by 16 px rectangles on a 22 px pitch run from x 100 to 362, between y 14 and 30.
    // That is above the function row and to the right of the emblem.
    for (int i = 0; i < 12; ++i) w.Add(kUnseen[i], QRect(kMainX + 40 + i * 22, 14, 20, 16));
    for (int i = 0; i < 5; ++i) w.Add(kLamps[i].name, LampRect(i));
    // The mask is built by KeyboardMask from the window's elements.
    w.colorMask = KeyboardMask;
    return w;
}

}  // namespace z310::skingen
