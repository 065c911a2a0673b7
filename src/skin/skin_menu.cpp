// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "skin/skin_menu.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QtMath>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "skin/skin_picture.h"
#include "skin/skin_types.h"

namespace z310 {
namespace {

// Metrics of the platform the menu look was designed on, so item sizes match it.
constexpr int kSystemItemWidth = 18;
constexpr int kSystemItemHeight = 18;
constexpr int kCheckMarkWidth = 13;
constexpr int kBorder = 3;

// Opacities run from 0 to kFullOpacity; at kFullOpacity the screen behind a menu is never read.
constexpr int kSeparatorHeight = 8;
constexpr int kMinItemHeight = 18;
constexpr int kTextLeft = 22;
constexpr int kTextRight = 12;
// Menus opened deeper than this many levels get no background picture and are drawn in flat
// colours.
constexpr int kMaxCachedLevels = 20;
// In logical pixels; MakeBackground scales it by the screen's ratio.
constexpr int kBlurRadius = 5;
constexpr int kFullOpacity = 256;

class MenuStyle;
class MenuFilter;

// One entry per menu that is shown, found again by pointer when it is painted or closes.
struct OpenMenu {
    const QObject* menu = nullptr;
    // Window coordinates at the menu's device pixel ratio; null when the menu is drawn in
    // flat colours.
    QImage background;
};

// The one menu look of the application. style and filter are set together on the first install and
// reset together on removal, so filter alone tells whether the look is active.
struct MenuSkin {
    MenuSkinSettings settings;
    int menuOpacity = kFullOpacity;  // 0..256
    int selectOpacity = kFullOpacity;
    QImage checkPicture;   // transparent where the key colour was
    QImage backPicture;    // opaque
    QImage selectPicture;  // transparent where the key colour was
    std::function<void(bool)> notify;
    int minimumWidth = 0;
    std::vector<OpenMenu> open;  // innermost last
    std::unique_ptr<MenuStyle> style;
    std::unique_ptr<MenuFilter> filter;
};

MenuSkin& Skin() {
    static MenuSkin skin;
    return skin;
}

// 0..100 percent maps onto 0..256: 50 gives 128, 100 gives 256, and values out of range are
// clamped first.
int StoredOpacity(int percent) {
    return std::clamp(percent, 0, 100) * kFullOpacity / 100;
}

// The bottom-left pixel's colour is the transparent one.
QImage KeyedPicture(const QImage& picture) {
    if (picture.isNull()) return picture;
    // Alpha is left out of the comparison, and every pixel of the key's RGB becomes fully
    // transparent.
    const QRgb key = picture.pixel(0, picture.height() - 1) & 0xFFFFFFu;
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((row[x] & 0xFFFFFFu) == key) row[x] = 0;
    }
    return keyed;
}

// old = (opacity * new + (256 - opacity) * old) / 256 per channel.
void Blend(QImage& old, const QImage& fresh, int opacity) {
    for (int y = 0; y < old.height(); ++y) {
        auto* o = reinterpret_cast<QRgb*>(old.scanLine(y));
        const auto* n = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
        for (int x = 0; x < old.width(); ++x) {
            auto mix = [&](int shift) {
                const int a = static_cast<int>((n[x] >> shift) & 0xFF);
                const int b = static_cast<int>((o[x] >> shift) & 0xFF);
                return static_cast<QRgb>((opacity * a + (kFullOpacity - opacity) * b) / 256)
                       << shift;
            };
            o[x] = 0xFF000000u | mix(16) | mix(8) | mix(0);
        }
    }
}

// Null both for a menu not being shown and for one drawn in flat colours.
const QImage* CachedBackground(const QObject* menu) {
    for (const OpenMenu& m : Skin().open)
        if (m.menu == menu) return m.background.isNull() ? nullptr : &m.background;
    return nullptr;
}

// Also true while no menu is open: a menu measured before it is shown counts as the outermost one.
bool IsFirstLevel(const QObject* menu) {
    const auto& open = Skin().open;
    return open.empty() || open.front().menu == menu;
}

// Menus are painted in pictures at the screen's density, so their text is as sharp as the
// desktop's; everything below is in logical pixels.
QSize PixelSize(QSize size, qreal ratio) {
    // Rounds up, so pixels cover the whole logical size: 101 at ratio 1.25 is 126.25, giving 127.
    return {qCeil(size.width() * ratio), qCeil(size.height() * ratio)};
}

// The corner is rounded down and the size up, so the pixel rectangle covers the logical one.
QRect PixelRect(const QRect& r, qreal ratio) {
    return QRect(QPoint(qFloor(r.x() * ratio), qFloor(r.y() * ratio)), PixelSize(r.size(), ratio));
}

QImage FlatImage(QSize size, uint32_t colour, qreal ratio) {
    QImage image(PixelSize(size, ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(ColourToRgb(colour));
    return image;
}

// The cached picture is used only at the painter's own ratio. Otherwise, for example after the
// menu moved to a screen of another density, the flat background colour is used.
QImage AreaBackground(const QObject* menu, const QRect& r, qreal ratio) {
    if (const QImage* cache = CachedBackground(menu);
        cache && qFuzzyCompare(cache->devicePixelRatio(), ratio)) {
        QImage area = cache->copy(PixelRect(r, ratio));
        area.setDevicePixelRatio(ratio);
        return area;
    }
    return FlatImage(r.size(), Skin().settings.backColour, ratio);
}

// The screen behind a menu that is about to be shown, blurred, under its background.
QImage MakeBackground(const QRect& geometry, qreal ratio) {
    // The back picture is stretched to the menu's pixel size, ignoring its aspect. At full opacity
    // that alone is the background. Otherwise the screen area under the menu is grabbed, blurred
    // and mixed with it at menuOpacity.
    const MenuSkin& skin = Skin();
    const QSize pixels = PixelSize(geometry.size(), ratio);
    QImage back =
        skin.backPicture.isNull()
            ? FlatImage(geometry.size(), skin.settings.backColour, ratio)
            : skin.backPicture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
    back.setDevicePixelRatio(ratio);
    if (skin.menuOpacity >= kFullOpacity) return back;
    QScreen* screen = QGuiApplication::screenAt(geometry.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return back;
    // geometry is in desktop coordinates and grabWindow wants the screen's own, hence the offset.
    const QPoint at = geometry.topLeft() - screen->geometry().topLeft();
    QImage behind = screen->grabWindow(0, at.x(), at.y(), geometry.width(), geometry.height())
                        .toImage()
                        .convertToFormat(QImage::Format_RGB32);
    // Where the screen cannot be read the menu simply stays opaque.
    if (behind.isNull()) return back;
    // The grab may come back at another pixel size; Blend needs both pictures the same size.
    if (behind.size() != pixels) behind = behind.scaled(pixels);
    // Example: radius 5 at ratio 1.5 gives qRound(7.5) = 8 pixels.
    BlurPicture(behind, qRound(kBlurRadius * ratio));
    Blend(behind, back, skin.menuOpacity);
    behind.setDevicePixelRatio(ratio);
    return behind;
}

// A picture made by PixelSize, drawn one to one onto r.
void Put(QPainter& p, const QRect& r, const QImage& image) {
    const qreal ratio = image.devicePixelRatio();
    // The source is given in the image's own pixels, r's size times its ratio, so nothing is
    // stretched.
    p.drawImage(QRectF(r), image, QRectF(0, 0, r.width() * ratio, r.height() * ratio));
}

QColor ToQColor(uint32_t colour) {
    return QColor::fromRgb(ColourToRgb(colour));
}

// Logical pixels, so a dot is a square of the density's pixels.
void Dot(QPainter& p, int x, int y, uint32_t colour) {
    p.fillRect(QRect(x, y, 1, 1), ToQColor(colour));
}

// Four one-pixel lines on r's outermost rows and columns; QRect's bottom() and right() are the
// last pixel inside r.
void Frame(QPainter& p, const QRect& r, uint32_t colour) {
    const QColor c = ToQColor(colour);
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

// bar is the item's background with the selection painted over it. It replaces the item at full
// opacity and is blended in at less. At opacity 0 a selected item looks unselected.
void PaintSelection(QImage& item, QSize size) {
    const MenuSkin& skin = Skin();
    const MenuSkinSettings& s = skin.settings;
    if (skin.selectOpacity == 0) return;
    const QRect whole(QPoint(0, 0), size);
    QImage bar = item.copy();
    bar.setDevicePixelRatio(item.devicePixelRatio());
    if (!skin.selectPicture.isNull()) {
        QPainter(&bar).drawImage(whole, skin.selectPicture);
    } else {
        QPainter(&bar).fillRect(whole, ToQColor(s.selectFillColour));
    }
    if (skin.selectOpacity < kFullOpacity) {
        Blend(item, bar, skin.selectOpacity);
    } else {
        item = bar;
    }
    // A blended fill keeps its outline solid; one of the fill's own colour would vanish in it.
    if (skin.selectPicture.isNull() &&
        (skin.selectOpacity == kFullOpacity || s.selectFrameColour != s.selectFillColour)) {
        QPainter p(&item);
        Frame(p, whole, s.selectFrameColour);
    }
}

QFont MenuFont(bool bold) {
    QFont font = QApplication::font("QMenu");
    if (bold) font.setBold(true);
    return font;
}

QImage PaintItem(const QStyleOptionMenuItem& opt, const QObject* menu, qreal ratio) {
    const MenuSkin& skin = Skin();
    const MenuSkinSettings& s = skin.settings;
    // Each item starts from the part of its menu's background under it, so it lines up with the
    // panel behind.
    QImage item = AreaBackground(menu, opt.rect, ratio);
    const int w = opt.rect.width(), h = opt.rect.height();
    if (opt.menuItemType == QStyleOptionMenuItem::Separator) {
        // A separator is one frame-coloured line across the middle row, one pixel in from each
        // side.
        QPainter(&item).fillRect(QRect(1, h / 2, w - 2, 1), ToQColor(s.frameColour));
        return item;
    }
    const bool isDefault = opt.menuItemType == QStyleOptionMenuItem::DefaultItem;
    const bool selected = opt.state & QStyle::State_Selected;
    uint32_t colour = s.textColour;
    // Later tests win: disabled outranks selected, which outranks default.
    if (isDefault) colour = s.defaultTextColour;
    if (selected) colour = s.selectedTextColour;
    if (!(opt.state & QStyle::State_Enabled)) colour = s.disabledTextColour;

    if (selected) PaintSelection(item, opt.rect.size());
    QPainter p(&item);
    if (opt.menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The submenu arrow: three columns from w - 10, of 6, 4 and 2 dots, each a step shorter at
        // both ends, forming a right-pointing triangle.
        const int left = w - 10, top = (h - 6) / 2;
        for (int i = 0; i < 3; ++i)
            for (int y = top + i; y < top + 6 - i; ++y) Dot(p, left + i, y, colour);
    }
    const bool checked = opt.checkType != QStyleOptionMenuItem::NotCheckable && opt.checked;
    if (checked && skin.checkPicture.isNull()) {
        const int y = (h - 7) / 2 + 2;
        // (4, y) -> (6, y + 2) -> (11, y - 3), end point excluded, three pixels thick.
        for (int x = 4; x < 11; ++x) {
            // dy falls 0, 1, 2 over x = 4..6, then rises 1, 0, -1, -2 over x = 7..10.
            const int dy = x <= 6 ? x - 4 : 8 - x;
            for (int down = 0; down < 3; ++down) Dot(p, x, y + dy + down, colour);
        }
    }

    if (checked && !skin.checkPicture.isNull())
        p.drawImage(QRect(2, (h - 16) / 2, 16, 16), skin.checkPicture);
    p.setFont(MenuFont(isDefault));
    p.setPen(QColor::fromRgb(ColourToRgb(colour)));
    const QRect textRect(kTextLeft, 0, w - kTextLeft - kTextRight, h);
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    // Text after the first tab, the shortcut, is right-aligned. With no tab, indexOf gives -1 and
    // left(-1) is the whole text.
    const qsizetype tab = opt.text.indexOf(u'\t');
    p.drawText(textRect, flags | Qt::AlignLeft, opt.text.left(tab));
    if (tab >= 0) p.drawText(textRect, flags | Qt::AlignRight, opt.text.mid(tab + 1));
    return item;
}

QSize MeasureItem(const QStyleOptionMenuItem& opt, const QObject* menu) {
    // Only the label is measured; a shortcut after the tab does not widen the item.
    const QString label = opt.text.left(opt.text.indexOf(u'\t'));
    const QSize text =
        QFontMetrics(MenuFont(false)).size(Qt::TextSingleLine | Qt::TextShowMnemonic, label);
    const int height = opt.menuItemType == QStyleOptionMenuItem::Separator
                           ? kSeparatorHeight
                           : std::max({kSystemItemHeight, text.height() + 4, kMinItemHeight});
    // Example: a label 100 wide gives max(18, 100 - 13 + 47) = 134, returned as 134 + 13 - 1 =
    // 146.
    int width = std::max(kSystemItemWidth, text.width() - kCheckMarkWidth + 47);
    if (IsFirstLevel(menu)) width = std::max(width, Skin().minimumWidth);
    // The measured width leaves out the check-mark column that the menu adds to every item.
    return {width + kCheckMarkWidth - 1, height};
}

// Paints the window border: a frame-coloured line, inside it the background.
void PaintFrame(QPainter* p, const QRect& r, const QObject* menu) {
    // The whole panel's background with a frame-coloured line at its outer edge. The panel width
    // of kBorder leaves two background pixels between the line and the items.
    QImage frame = AreaBackground(menu, r, p->device()->devicePixelRatio());
    {
        QPainter f(&frame);
        Frame(f, QRect(QPoint(0, 0), r.size()), Skin().settings.frameColour);
    }
    Put(*p, r, frame);
}

// Laid over the application's style: it paints the panel, frame, items and empty area from the
// skin and measures items, and passes everything else on.
class MenuStyle final : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const qreal ratio = painter->device()->devicePixelRatio();
        if (element == PE_PanelMenu) {
            Put(*painter, option->rect, AreaBackground(widget, option->rect, ratio));
        } else if (element == PE_FrameMenu) {
            PaintFrame(painter, option->rect, widget);
        } else {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const qreal ratio = painter->device()->devicePixelRatio();
        if (element == CE_MenuItem && item) {
            Put(*painter, option->rect, PaintItem(*item, widget, ratio));
        } else if (element == CE_MenuEmptyArea) {
            Put(*painter, option->rect, AreaBackground(widget, option->rect, ratio));
        } else {
            QProxyStyle::drawControl(element, option, painter, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type == CT_MenuItem && item) return MeasureItem(*item, widget);
        // A menu's size is left as the items and margins add up.
        if (type == CT_Menu) return size;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    // Grayed items can be highlighted, as on the platform the look comes from.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_MenuPanelWidth) return kBorder;
        // No margins, so the items start right inside the border.
        if (metric == PM_MenuHMargin || metric == PM_MenuVMargin) return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Called on both hide and destruction; the second call finds no entry, so notify(false) comes
// once, when the last open menu goes. The first-level width is reset then too.
void MenuClosed(const QObject* menu) {
    MenuSkin& skin = Skin();
    const auto it = std::find_if(skin.open.begin(), skin.open.end(),
                                 [menu](const OpenMenu& m) { return m.menu == menu; });
    if (it == skin.open.end()) return;
    skin.open.erase(it);
    if (!skin.open.empty()) return;
    skin.minimumWidth = 0;
    if (skin.notify) skin.notify(false);
}

void MenuOpening(QMenu* menu) {
    MenuSkin& skin = Skin();
    // Only menus with this look are tracked, and each only once while shown.
    if (menu->style() != skin.style.get() ||
        std::any_of(skin.open.begin(), skin.open.end(),
                    [menu](const OpenMenu& m) { return m.menu == menu; }))
        return;
    if (skin.open.empty() && skin.notify) skin.notify(true);
    OpenMenu level{menu, {}};
    // Deeper levels than the cache holds are drawn in flat colours.
    if (skin.open.size() < kMaxCachedLevels &&
        (skin.menuOpacity < kFullOpacity || !skin.backPicture.isNull()))
        level.background = MakeBackground(menu->geometry(), menu->devicePixelRatio());
    skin.open.push_back(std::move(level));
}

void SkinMenu(QMenu* menu, QObject* context) {
    QStyle* style = Skin().style.get();
    // The style check keeps each menu from being styled, and connected, twice.
    if (menu->style() == style) return;
    menu->setStyle(style);
    // Item widths depend on the level the menu opens at, so measure them on every popup.
    QObject::connect(menu, &QMenu::aboutToShow, context, [menu] {
        // aboutToShow comes before the menu's Show is tracked, so IsFirstLevel still sees the
        // levels open so far when the items are measured again.
        QEvent restyled(QEvent::StyleChange);
        QCoreApplication::sendEvent(menu, &restyled);
    });
    // With the filter as context, both connections end when the filter is destroyed.
    QObject::connect(menu, &QObject::destroyed, context, [](QObject* gone) { MenuClosed(gone); });
}

// Application-wide, it never consumes an event. Polish gives new menus the look, and Show and Hide
// keep the list of open menus.
class MenuFilter final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Polish && type != QEvent::Show && type != QEvent::Hide) return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu) return false;
        if (type == QEvent::Polish) SkinMenu(menu, this);
        if (type == QEvent::Show) MenuOpening(menu);
        if (type == QEvent::Hide) MenuClosed(menu);
        return false;
    }
};

}  // namespace

// Needs a widget application. Settings and pictures are replaced on every call, while the style
// and filter are made only once. Menus that exist already get the look at once, and later ones
// when polished.
bool InstallMenuSkin(const MenuSkinSettings& settings) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return false;
    MenuSkin& skin = Skin();
    skin.settings = settings;
    skin.menuOpacity = StoredOpacity(settings.menuOpacity);
    skin.selectOpacity = StoredOpacity(settings.selectOpacity);
    skin.checkPicture = KeyedPicture(LoadSkinPicture(settings.checkPicture));
    skin.backPicture = LoadSkinPicture(settings.backPicture);
    skin.selectPicture = KeyedPicture(LoadSkinPicture(settings.selectPicture));
    if (skin.filter) return true;
    skin.style = std::make_unique<MenuStyle>();
    skin.filter = std::make_unique<MenuFilter>();
    app->installEventFilter(skin.filter.get());
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget)) SkinMenu(menu, skin.filter.get());
    // The style must go before the application does.
    qAddPostRoutine(RemoveMenuSkin);
    return true;
}

void RemoveMenuSkin() {
    MenuSkin& skin = Skin();
    if (!skin.filter) return;
    // Taken off the post routines so a later install can add it again.
    qRemovePostRoutine(RemoveMenuSkin);
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(skin.filter.get());
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->style() != skin.style.get()) continue;
            QObject::disconnect(widget, nullptr, skin.filter.get(), nullptr);
            // nullptr gives the widget back the application's style.
            widget->setStyle(nullptr);
        }
    }
    skin.open.clear();
    skin.filter.reset();
    skin.style.reset();
    skin.checkPicture = skin.backPicture = skin.selectPicture = QImage();
}

void SetMenuNotify(std::function<void(bool)> notify) {
    Skin().notify = std::move(notify);
}

// Turns a whole menu width into the measure MeasureItem compares. For example, 200 gives 200 - 13
// - 6 + 1 = 182; items then measure at least 182 + 12 = 194, and with the two 3-pixel borders the
// menu is 200.
void SetMinimumMenuWidth(int width) {
    Skin().minimumWidth = width - kCheckMarkWidth - 2 * kBorder + 1;
}

bool IsMenuSkinActive() {
    return Skin().filter != nullptr;
}

// A box blur done as running sums, first along rows, then down columns. The radius is clamped to
// 0..25. centreWeight counts the pixel itself that many more times.
void BlurPicture(QImage& picture, int radius, int centreWeight) {
    if (picture.isNull()) return;
    radius = std::clamp(radius, 0, 25);
    picture = picture.convertToFormat(QImage::Format_RGB32);
    const int w = picture.width(), h = picture.height();
    using Sum = std::array<int, 3>;
    auto channels = [](QRgb p) -> Sum { return {qRed(p), qGreen(p), qBlue(p)}; };
    auto add = [](Sum& a, const Sum& b, int sign) {
        for (int c = 0; c < 3; ++c) a[c] += sign * b[c];
    };
    // Running sums along each row, then along each column of the row sums.
    std::vector<Sum> rows(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        Sum sum{};
        // Primes the sum with the first radius pixels. The loop then adds x + radius and drops x -
        // radius - 1, so the window at x is x - radius .. x + radius, cut at the edges.
        for (int x = 0; x < std::min(radius, w); ++x) add(sum, channels(line[x]), 1);
        for (int x = 0; x < w; ++x) {
            if (x + radius < w) add(sum, channels(line[x + radius]), 1);
            if (x - radius - 1 >= 0) add(sum, channels(line[x - radius - 1]), -1);
            rows[static_cast<size_t>(y) * w + x] = sum;
        }
    }
    auto span = [radius](int i, int n) {
        // The window's real length at i, cut at the edges: radius 2 at i = 0 in a long row gives
        // 3.
        return std::min(i + radius, n - 1) - std::max(i - radius, 0) + 1;
    };
    for (int x = 0; x < w; ++x) {
        Sum sum{};
        for (int y = 0; y < std::min(radius, h); ++y)
            add(sum, rows[static_cast<size_t>(y) * w + x], 1);
        for (int y = 0; y < h; ++y) {
            if (y + radius < h) add(sum, rows[static_cast<size_t>(y + radius) * w + x], 1);
            if (y - radius - 1 >= 0)
                add(sum, rows[static_cast<size_t>(y - radius - 1) * w + x], -1);
            auto* px = reinterpret_cast<QRgb*>(picture.scanLine(y)) + x;
            const Sum self = channels(*px);
            // Edge windows are shorter, and count shrinks with them, so borders are not darkened.
            // Example: radius 1 inside the picture gives 9 + centreWeight.
            const int count = span(x, w) * span(y, h) + centreWeight;
            std::array<int, 3> v{};
            // Integer division rounds down. At radius 0 each pixel stays as it was.
            for (int c = 0; c < 3; ++c) v[c] = (sum[c] + centreWeight * self[c]) / count;
            *px = qRgb(v[0], v[1], v[2]);
        }
    }
}

}  // namespace z310
