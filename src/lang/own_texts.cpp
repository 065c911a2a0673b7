// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "lang/own_texts.h"

#include <array>

#include "lang/language.h"

namespace z310 {

namespace {

using Translations = std::array<const char16_t*, kLanguageCount>;

// clang-format off
constexpr Translations kExitHeld{
    u"The program ends as soon as the update has finished. Please wait.",
    u"更新完成后程序将立即退出，请稍候。",
    u"更新完成後程式將立即結束，請稍候。",
    u"O programa será encerrado assim que a atualização terminar. Aguarde.",
};
// Each array is in language-index order (English, Simplified Chinese, Traditional Chinese,
// Brazilian Portuguese), because OwnLanguageText indexes it with the active language index.
constexpr Translations kUpdateFailed{
    u"Not updated. Plug the keyboard in again and run the update again.",
    u"未更新。请重新插入键盘，然后再次运行更新。",
    u"未更新。請重新插入鍵盤，然後再次執行更新。",
    u"Não atualizado. Conecte o teclado novamente e execute a atualização outra vez.",
};
// %1 is a placeholder to be filled with the file, so every translation must keep it.
constexpr Translations kMacroNotWritten{
    u"The macro could not be written to %1.",
    u"无法将宏写入 %1。",
    u"無法將巨集寫入 %1。",
    u"Não foi possível gravar a macro em %1.",
};
constexpr Translations kMacroImportRefused{
    u"%1 is not a macro file or is damaged; nothing was imported.",
    u"%1 不是宏文件或已损坏；未导入任何内容。",
    u"%1 不是巨集檔案或已損毀；未匯入任何內容。",
    u"%1 não é um arquivo de macro ou está danificado; nada foi importado.",
};
constexpr Translations kTypingNeedsX11{
    u"Typing a key's text needs an X11 session; the text was not typed.",
    u"键入按键文字需要 X11 会话；文字未键入。",
    u"輸入按鍵文字需要 X11 工作階段；文字未輸入。",
    u"Digitar o texto de uma tecla requer uma sessão X11; o texto não foi digitado.",
};
// Shown instead of kTypingNeedsX11's wording when switching is the feature in question; it is off,
// not merely failed.
constexpr Translations kSwitchingNeedsX11{
    u"Automatic profile switching needs X11, a wlroots compositor, or the GNOME or KDE helper (see the README); it is off.",
    u"自动切换配置文件需要 X11、wlroots 合成器，或 GNOME/KDE 辅助组件（见 README）；已关闭。",
    u"自動切換設定檔需要 X11、wlroots 合成器，或 GNOME/KDE 輔助元件（見 README）；已關閉。",
    u"A troca automática de perfil requer X11, um compositor wlroots ou o auxiliar do GNOME ou KDE (veja o README); está desativada.",
};
// Both %1 (file) and %2 (reason) must stay in every translation.
constexpr Translations kSettingsNotSaved{
    u"Your settings could not be saved to %1 (%2). Changes you make now are lost when the program ends.",
    u"无法将设置保存到 %1（%2）。现在所做的更改将在程序结束时丢失。",
    u"無法將設定儲存到 %1（%2）。現在所做的變更將在程式結束時遺失。",
    u"Não foi possível salvar as configurações em %1 (%2). As alterações feitas agora serão perdidas quando o programa terminar.",
};
constexpr Translations kHelpMissing{
    u"The user's guide (README.md) was not found with the program.",
    u"未找到随程序提供的用户指南（README.md）。",
    u"找不到隨程式提供的使用者指南（README.md）。",
    u"O guia do usuário (README.md) não foi encontrado junto ao programa.",
};
constexpr Translations kNotOpened{
    u"%1 could not be opened: no program is set up to open it.",
    u"无法打开 %1：没有设置可打开它的程序。",
    u"無法開啟 %1：沒有設定可開啟它的程式。",
    u"Não foi possível abrir %1: nenhum programa está configurado para abri-lo.",
};
// Used when automatic switching is also unavailable; kWithoutX11SwitchingWorks drops it from the
// list.
constexpr Translations kWithoutX11{
    u"No X11: key texts, automatic profile switching and desktop key repeat are unavailable.",
    u"没有 X11：无法键入按键文字、自动切换配置文件和设置桌面按键重复。",
    u"沒有 X11：無法輸入按鍵文字、自動切換設定檔和設定桌面按鍵重複。",
    u"Sem X11: sem textos de teclas, troca automática de perfil nem repetição de teclas.",
};
constexpr Translations kWithoutX11SwitchingWorks{
    u"No X11: key texts and the desktop key repeat are unavailable.",
    u"没有 X11：无法键入按键文字和设置桌面按键重复。",
    u"沒有 X11：無法輸入按鍵文字和設定桌面按鍵重複。",
    u"Sem X11: sem textos de teclas nem repetição de teclas da área de trabalho.",
};
// Kept to a word or two because it stands where the model name would be shown.
constexpr Translations kNoKeyboard{
    u"Not found",
    u"未找到",
    u"找不到",
    u"Ausente",
};
// Names the rules file the user must install when the keyboard is plugged in but not found.
constexpr Translations kNoKeyboardHowTo{
    u"No keyboard found. Plug it in; if it is, install 69-corvanta-z310.rules and replug it.",
    u"未找到键盘。请插入键盘；如已插入，请安装 69-corvanta-z310.rules 后重新插入。",
    u"找不到鍵盤。請插入鍵盤；如已插入，請安裝 69-corvanta-z310.rules 後重新插入。",
    u"Teclado ausente: conecte-o, ou instale 69-corvanta-z310.rules e reconecte-o.",
};
// clang-format on

const Translations& TranslationsOf(OwnText text) {
    // Each enumerator except NotOpened has its own case. NotOpened breaks out to the return below,
    // which also covers a value outside the enum.
    switch (text) {
        case OwnText::ExitHeldWhileFlashing: return kExitHeld;
        case OwnText::UpdateFailedTryAgain: return kUpdateFailed;
        case OwnText::MacroNotWritten: return kMacroNotWritten;
        case OwnText::MacroImportRefused: return kMacroImportRefused;
        case OwnText::TypingNeedsX11: return kTypingNeedsX11;
        case OwnText::SwitchingNeedsX11: return kSwitchingNeedsX11;
        case OwnText::SettingsNotSaved: return kSettingsNotSaved;
        case OwnText::HelpMissing: return kHelpMissing;
        case OwnText::WithoutX11: return kWithoutX11;
        case OwnText::WithoutX11SwitchingWorks: return kWithoutX11SwitchingWorks;
        case OwnText::NoKeyboard: return kNoKeyboard;
        case OwnText::NoKeyboardHowTo: return kNoKeyboardHowTo;
        case OwnText::NotOpened: break;
    }
    return kNotOpened;
}

}  // namespace

// The language comes from language.cpp's state, which is -1 or a valid table index because
// SetActiveTable and ChooseTables only store such values.
QString OwnLanguageText(OwnText text) {
    const int language = ActiveLanguageIndex();
    const Translations& t = TranslationsOf(text);
    // -1 (no active table) maps to English, e.g. before ChooseStartLanguage runs.
    return QString::fromUtf16(t[static_cast<size_t>(language < 0 ? kLanguageEnglish : language)]);
}

}  // namespace z310
