// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// skin-render: composes a skin description file into a picture, or lists its elements.
#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QStringList>
#include <cstdio>

#include "skin/skin.h"
#include "skin/skin_file.h"

namespace {

// Printed to stdout on -h or --help, and to stderr with exit code 2 for a bad file count.
const char kUsage[] =
    "usage: skin-render [--outline] FILE OUT.png\n"
    "       skin-render --list FILE [OUT.png]\n"
    "  FILE     a skin description file; its pictures are read from its folder\n"
    "  OUT.png  the composed picture, every element in its normal state\n"
    "  --outline  also draw each element's body and name\n"
    "  --list     print name, body, text area (left top right bottom, right and bottom\n"
    "             exclusive) and once/- of each element, tab-separated, in file order\n";

// Failures found after the arguments are parsed return 1, which keeps them apart from the usage
// error's 2.
int Fail(const QString& message) {
    std::fprintf(stderr, "skin-render: %s\n", qPrintable(message));
    return 1;
}

// Writes one tab-separated line for each element, in the order of Buttons(), encoded as UTF-8:
// name, body edges, text-area edges, and once or -.
void PrintList(const z310::TSkin& skin) {
    for (const auto& b : skin.Buttons()) {
        const z310::SkinRect& r = b->body.rect;
        const z310::SkinRect& t = b->textRect;
        const QString line = QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\t%10\n")
                                 .arg(b->name)
                                 .arg(r.left)
                                 .arg(r.top)
                                 .arg(r.right)
                                 .arg(r.bottom)
                                 .arg(t.left)
                                 .arg(t.top)
                                 .arg(t.right)
                                 .arg(t.bottom)
                                 .arg(b->once ? QStringLiteral("once") : QStringLiteral("-"));
        std::fputs(line.toUtf8().constData(), stdout);
    }
}

// Elements with an empty body are skipped. Each other element gets a magenta frame and its name in
// yellow 9-pixel text, inset from the frame.
void DrawOutlines(QImage& picture, const z310::TSkin& skin) {
    QPainter p(&picture);
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    for (const auto& b : skin.Buttons()) {
        const z310::SkinRect& r = b->body.rect;
        if (r.IsEmpty()) continue;
        p.setPen(QColor(255, 0, 255));
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen makes drawRect cover width plus one pixel, so subtracting 1 keeps the
        // frame inside the body's exclusive right and bottom edges.
        p.drawRect(r.left, r.top, r.Width() - 1, r.Height() - 1);
        p.setPen(QColor(255, 255, 0));
        p.drawText(r.ToQRect().adjusted(2, 1, -1, -1), Qt::AlignLeft | Qt::AlignTop, b->name);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The tool never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    bool outline = false, list = false;
    QStringList files;
    // Skips the program name. Options may come before or after the files.
    for (const QString& arg : app.arguments().mid(1)) {
        if (arg == "--outline")
            outline = true;
        else if (arg == "--list")
            list = true;
        else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg.startsWith("--"))
            return Fail("unknown option " + arg + "\n" + kUsage);
        else
            files << arg;
    }
    // One or two files are accepted, and exactly two without --list. For example, "--list a.ini"
    // passes, while "a.ini" alone gets the usage text and code 2.
    if (files.isEmpty() || files.size() > 2 || (!list && files.size() != 2)) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    const QFileInfo info(files[0]);
    if (!info.isFile() || !info.isReadable()) return Fail("cannot read " + files[0]);
    // The skin is loaded from the file's folder by its plain name, with no owner widget and no
    // click callback.
    const auto skin = z310::CreateSkin(z310::FolderOf(info.absoluteFilePath()), info.fileName(),
                                       nullptr, nullptr, 0, 0);
    if (!skin)
        return Fail(files[0] +
                    ": not a skin: its [SCREEN] Normal picture is missing or unreadable");

    if (list) PrintList(*skin);
    // A list-only run stops here, before any drawing.
    if (files.size() < 2) return 0;

    skin->Redraw(QString(), false);
    // The copy means the outlines are drawn on the saved picture, not on the skin's own canvas.
    QImage picture = skin->CanvasPicture().copy();
    if (outline) DrawOutlines(picture, *skin);
    if (!picture.save(files[1], "PNG")) return Fail("cannot write " + files[1]);
    return 0;
}
