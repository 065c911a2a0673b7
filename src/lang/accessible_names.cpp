// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "lang/accessible_names.h"

#include <algorithm>
#include <array>

#include "lang/language.h"

namespace z310 {

namespace {

using Translations = std::array<const char16_t*, kLanguageCount>;

// Maps one skin element name, or a numbered pattern, to a spoken name for each language index.
struct ElementName {
    const char* element;  // a trailing '#' stands for the number the element's name ends in
    Translations names;   // "%1" takes that number
    // Only AccessibleNameOverCaption reads this flag, and it returns true only for entries that
    // set it.
    bool overCaption = false;
};

// clang-format off
const ElementName kNames[] = {
    {"Exit", {u"Close", u"关闭", u"關閉", u"Fechar"}},
    {"Min", {u"Minimise", u"最小化", u"最小化", u"Minimizar"}},
    {"Help", {u"Help", u"帮助", u"說明", u"Ajuda"}},
    {"Language", {u"Language", u"语言", u"語言", u"Idioma"}, true},
    {"Update Tool", {u"Update", u"更新", u"更新", u"Atualizar"}},
    {"Device Image", {u"Keyboard picture", u"键盘图片", u"鍵盤圖片", u"Imagem do teclado"}},
    {"Prev Device Page", {u"Previous keyboard", u"上一个键盘", u"上一個鍵盤", u"Teclado anterior"}},
    {"Next Device Page", {u"Next keyboard", u"下一个键盘", u"下一個鍵盤", u"Próximo teclado"}},
    {"Backlight Effect", {u"Backlight effect", u"背光效果", u"背光效果", u"Efeito de iluminação"}, true},
    {"Backlight Effect UserMode", {u"User mode effect", u"用户模式效果", u"使用者模式效果", u"Efeito do modo do usuário"}, true},
    {"Basic Color#", {u"Colour %1", u"颜色 %1", u"顏色 %1", u"Cor %1"}},
    {"UserDef#", {u"Custom colour %1", u"自定义颜色 %1", u"自訂顏色 %1", u"Cor personalizada %1"}},
    {"Color Preview", {u"Colour preview", u"颜色预览", u"顏色預覽", u"Visualização da cor"}},
    {"current color", {u"Current colour", u"当前颜色", u"目前顏色", u"Cor atual"}},
    {"AppendToUser", {u"Add to custom colours", u"添加到自定义颜色", u"加入自訂顏色", u"Adicionar às cores personalizadas"}},
    {"Light Speed TrackBar", {u"Speed", u"速度", u"速度", u"Velocidade"}},
    {"Light Bright TrackBar", {u"Brightness", u"亮度", u"亮度", u"Brilho"}},
    {"Light Effect Select", {u"Lighting effect", u"灯光效果", u"燈光效果", u"Efeito de luz"}, true},
    {"Repeat Delay Test", {u"Test the key repeat", u"测试按键重复", u"測試按鍵重複", u"Testar a repetição"}},
    {"BUTTON_New", {u"New macro", u"新建宏", u"新增巨集", u"Nova macro"}},
    {"BUTTON_Copy", {u"Copy macro", u"复制宏", u"複製巨集", u"Copiar macro"}},
    {"BUTTON_Delete", {u"Delete macro", u"删除宏", u"刪除巨集", u"Excluir macro"}},
    {"BUTTON_ImportMacro", {u"Import macro", u"导入宏", u"匯入巨集", u"Importar macro"}},
    {"BUTTON_ExportMacro", {u"Export macro", u"导出宏", u"匯出巨集", u"Exportar macro"}},
    {"Macro_Item_Insert", {u"Insert event", u"插入事件", u"插入事件", u"Inserir evento"}},
    {"Insert_Delay", {u"Insert delay", u"插入延迟", u"插入延遲", u"Inserir atraso"}},
    {"Macro_Item_Delete", {u"Delete event", u"删除事件", u"刪除事件", u"Excluir evento"}},
    {"Macro_Item_Delete_All", {u"Delete all events", u"删除全部事件", u"刪除全部事件", u"Excluir todos os eventos"}},
    {"Macro_Item_Up", {u"Move up", u"上移", u"上移", u"Mover para cima"}},
    {"Macro_Item_Down", {u"Move down", u"下移", u"下移", u"Mover para baixo"}},
    {"Insert Mode Select", {u"Insert mode", u"插入模式", u"插入模式", u"Modo de inserção"}, true},
    {"Macro_Select", {u"Macro", u"宏", u"巨集", u"Macro"}, true},
    {"Macro Select", {u"Macro", u"宏", u"巨集", u"Macro"}, true},
    {"btn", {u"Mouse button", u"鼠标按键", u"滑鼠按鍵", u"Botão do mouse"}, true},
    {"browser", {u"Browse", u"浏览", u"瀏覽", u"Procurar"}},
    {"DeviceSel#", {u"Device %1", u"设备 %1", u"裝置 %1", u"Dispositivo %1"}},
    {"KEY_ESC", {u"Esc", u"Esc", u"Esc", u"Esc"}},
    {"KEY_F#", {u"F%1", u"F%1", u"F%1", u"F%1"}},
    {"KEY_G#", {u"G%1", u"G%1", u"G%1", u"G%1"}},
    {"KEY_N#", {u"Numpad %1", u"数字键盘 %1", u"數字鍵盤 %1", u"Teclado numérico %1"}},
    {"KEY_NDIV", {u"Numpad /", u"数字键盘 /", u"數字鍵盤 /", u"Teclado numérico /"}},
    {"KEY_NMUL", {u"Numpad *", u"数字键盘 *", u"數字鍵盤 *", u"Teclado numérico *"}},
    {"KEY_NSUB", {u"Numpad -", u"数字键盘 -", u"數字鍵盤 -", u"Teclado numérico -"}},
    {"KEY_NADD", {u"Numpad +", u"数字键盘 +", u"數字鍵盤 +", u"Teclado numérico +"}},
    {"KEY_NDOT", {u"Numpad .", u"数字键盘 .", u"數字鍵盤 .", u"Teclado numérico ."}},
    {"KEY_NENTER", {u"Numpad Enter", u"数字键盘 Enter", u"數字鍵盤 Enter", u"Teclado numérico Enter"}},
    {"KEY_PRINTSCREEN", {u"Print Screen", u"Print Screen", u"Print Screen", u"Print Screen"}},
    {"KEY_SCROLLLOCK", {u"Scroll Lock", u"Scroll Lock", u"Scroll Lock", u"Scroll Lock"}},
    {"KEY_PAUSEBREAK", {u"Pause", u"Pause", u"Pause", u"Pause"}},
    {"KEY_GRAVE_ACCENT", {u"Grave accent", u"重音符", u"重音符", u"Acento grave"}},
    {"KEY_DASH", {u"Minus", u"减号", u"減號", u"Menos"}},
    {"KEY_EQU", {u"Equals", u"等号", u"等號", u"Igual"}},
    {"KEY_BACKSPACE", {u"Backspace", u"Backspace", u"Backspace", u"Backspace"}},
    {"KEY_INSERT", {u"Insert", u"Insert", u"Insert", u"Insert"}},
    {"KEY_HOME", {u"Home", u"Home", u"Home", u"Home"}},
    {"KEY_PAGEUP", {u"Page Up", u"Page Up", u"Page Up", u"Page Up"}},
    {"KEY_PAGEDOWN", {u"Page Down", u"Page Down", u"Page Down", u"Page Down"}},
    {"KEY_NUMLOCK", {u"Num Lock", u"Num Lock", u"Num Lock", u"Num Lock"}},
    {"KEY_TAB", {u"Tab", u"Tab", u"Tab", u"Tab"}},
    {"KEY_LBRACKETS", {u"Left bracket", u"左方括号", u"左方括號", u"Abre colchete"}},
    {"KEY_RBRACKETS", {u"Right bracket", u"右方括号", u"右方括號", u"Fecha colchete"}},
    {"KEY_BACK_OBLIQUELINE", {u"Backslash", u"反斜杠", u"反斜線", u"Barra invertida"}},
    {"KEY_BACK_OBLIQUELINE1", {u"Backslash", u"反斜杠", u"反斜線", u"Barra invertida"}},
    {"KEY_NONUS_BACK_OBLIQUELINE", {u"Backslash", u"反斜杠", u"反斜線", u"Barra invertida"}},
    {"KEY_DELETE", {u"Delete", u"Delete", u"Delete", u"Delete"}},
    {"KEY_END", {u"End", u"End", u"End", u"End"}},
    {"KEY_CAPSLOCK", {u"Caps Lock", u"Caps Lock", u"Caps Lock", u"Caps Lock"}},
    {"KEY_SEMICOLON", {u"Semicolon", u"分号", u"分號", u"Ponto e vírgula"}},
    {"KEY_QUOTATION_MARK", {u"Apostrophe", u"引号", u"引號", u"Apóstrofo"}},
    {"KEY_BACK_NONUS_PRIME", {u"Apostrophe", u"引号", u"引號", u"Apóstrofo"}},
    {"KEY_ENTER", {u"Enter", u"Enter", u"Enter", u"Enter"}},
    {"KEY_LSHIFT", {u"Left Shift", u"左 Shift", u"左 Shift", u"Shift esquerdo"}},
    {"KEY_RSHIFT", {u"Right Shift", u"右 Shift", u"右 Shift", u"Shift direito"}},
    {"KEY_COMMA", {u"Comma", u"逗号", u"逗號", u"Vírgula"}},
    {"KEY_DOT", {u"Full stop", u"句号", u"句號", u"Ponto"}},
    {"KEY_OBLIQUELINE", {u"Slash", u"斜杠", u"斜線", u"Barra"}},
    {"KEY_UP", {u"Up", u"上", u"上", u"Para cima"}},
    {"KEY_DOWN", {u"Down", u"下", u"下", u"Para baixo"}},
    {"KEY_LEFT", {u"Left", u"左", u"左", u"Esquerda"}},
    {"KEY_RIGHT", {u"Right", u"右", u"右", u"Direita"}},
    {"KEY_LCTRL", {u"Left Ctrl", u"左 Ctrl", u"左 Ctrl", u"Ctrl esquerdo"}},
    {"KEY_RCTRL", {u"Right Ctrl", u"右 Ctrl", u"右 Ctrl", u"Ctrl direito"}},
    {"KEY_LWIN", {u"Left Windows", u"左 Windows", u"左 Windows", u"Windows esquerdo"}},
    {"KEY_RWIN", {u"Right Windows", u"右 Windows", u"右 Windows", u"Windows direito"}},
    {"KEY_LALT", {u"Left Alt", u"左 Alt", u"左 Alt", u"Alt esquerdo"}},
    {"KEY_RALT", {u"Right Alt", u"右 Alt", u"右 Alt", u"Alt direito"}},
    {"KEY_SPACE", {u"Space", u"空格", u"空白鍵", u"Espaço"}},
    {"KEY_FN", {u"Fn", u"Fn", u"Fn", u"Fn"}},
    {"KEY_APP", {u"Menu", u"菜单", u"選單", u"Menu"}},
    {"KEY_WIN_LOCK", {u"Windows lock", u"Windows 锁定", u"Windows 鎖定", u"Bloqueio do Windows"}},
    {"KEY_KEY_LOCK", {u"Key lock", u"按键锁定", u"按鍵鎖定", u"Bloqueio de teclas"}},
    {"KEY_MUTE", {u"Mute", u"静音", u"靜音", u"Mudo"}},
    {"KEY_SCROLL_FUNC", {u"Scroll wheel", u"滚轮", u"滾輪", u"Roda de rolagem"}},
    {"KEY_PREV_TRACK", {u"Previous track", u"上一曲", u"上一首", u"Faixa anterior"}},
    {"KEY_PLAY_PAUSE", {u"Play or pause", u"播放/暂停", u"播放/暫停", u"Reproduzir ou pausar"}},
    {"KEY_NEXT_TRACK", {u"Next track", u"下一曲", u"下一首", u"Próxima faixa"}},
};
// Template for a key colour's name; %1 takes the #RRGGBB text built by AccessibleKeyColour.
constexpr Translations kColour{u"colour %1", u"颜色 %1", u"顏色 %1", u"cor %1"};
// clang-format on

size_t Language() {
    // A negative active index falls back to English, so a negative index never reaches the
    // translation arrays.
    const int language = ActiveLanguageIndex();
    return static_cast<size_t>(language < 0 ? kLanguageEnglish : language);
}

// The entry of element and the number its name ends in (-1 for an entry without '#').
const ElementName* Find(const QString& element, int* number) {
    // Entries are tried in table order and the first match wins. For example, "KEY_FN" fails
    // "KEY_F#" because N is not a digit, then matches its own entry later. number is written only
    // on a match, so callers preset it to -1.
    for (const ElementName& e : kNames) {
        if (const std::optional<int> n = MatchElementPattern(element, e.element)) {
            *number = *n;
            return &e;
        }
    }
    return nullptr;
}

}  // namespace

// A pattern without '#' matches only the same name and yields -1. A pattern ending in '#' matches
// its prefix followed by one or more digits and yields their value: "KEY_F#" with "KEY_F12" gives
// 12, while "KEY_F" and "KEY_FN" give nothing.
std::optional<int> MatchElementPattern(const QString& element, const char* pattern) {
    const QLatin1String key(pattern);
    // The comparison is exact and case-sensitive. The -1 result lets callers tell an exact match
    // apart from a parsed number, which is never negative.
    if (!key.endsWith('#')) return element == key ? std::optional<int>(-1) : std::nullopt;
    const QLatin1String prefix = key.chopped(1);
    // The prefix alone, or any non-digit after it, fails.
    if (!element.startsWith(prefix) || element.size() == prefix.size() ||
        !std::all_of(element.begin() + prefix.size(), element.end(),
                     [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    // toInt can still fail on a digit run too large for int, and that gives no match.
    const int n = element.mid(prefix.size()).toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Looks up the element, takes the active language's text and fills %1 for numbered entries:
// "UserDef3" gives "Custom colour 3" in English.
QString AccessibleElementName(const QString& element) {
    int number = -1;
    const ElementName* e = Find(element, &number);
    if (e) {
        const QString name = QString::fromUtf16(e->names[Language()]);
        // number < 0 marks an entry without '#', whose text has no %1 to fill.
        return number < 0 ? name : name.arg(number);
    }
    // Letters and digits are named by themselves.
    if (element.size() == 5 && element.startsWith(QLatin1String("KEY_"))) return element.right(1);
    // A name that matches neither the table nor the five-character KEY_ form gets an empty string,
    // while "KEY_A" above gives "A".
    return QString();
}

// True only for a table entry that sets overCaption; unknown names give false.
bool AccessibleNameOverCaption(const QString& element) {
    int number = -1;
    const ElementName* e = Find(element, &number);
    return e && e->overCaption;
}

// Writes the low byte first, so 0x00332211 becomes "#112233" and then "colour #112233" in English.
// The top byte is ignored.
QString AccessibleKeyColour(uint32_t colour) {
    const QString rgb = QStringLiteral("#%1%2%3")
                            .arg(colour & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((colour >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((colour >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                            .toUpper();
    return QString::fromUtf16(kColour[Language()]).arg(rgb);
}

}  // namespace z310
