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
constexpr Translations kUpdateFailed{
    u"Not updated. Plug the keyboard in again and run the update again.",
    u"未更新。请重新插入键盘，然后再次运行更新。",
    u"未更新。請重新插入鍵盤，然後再次執行更新。",
    u"Não atualizado. Conecte o teclado novamente e execute a atualização outra vez.",
};
// clang-format on

const Translations& TranslationsOf(OwnText text) {
    switch (text) {
        case OwnText::ExitHeldWhileFlashing: return kExitHeld;
        case OwnText::UpdateFailedTryAgain: break;
    }
    return kUpdateFailed;
}

}  // namespace

QString OwnLanguageText(OwnText text) {
    const int language = ActiveLanguageIndex();
    const Translations& t = TranslationsOf(text);
    return QString::fromUtf16(t[static_cast<size_t>(language < 0 ? kLanguageEnglish : language)]);
}

}  // namespace z310
