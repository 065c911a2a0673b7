/*
 * Keeps the registered KeyboardUi; without one, a static do-nothing default answers.
 */
#include "device/keyboard_ui.h"

namespace z310 {

namespace {
KeyboardUi* g_ui = nullptr;
}

KeyboardUi& TheKeyboardUi() {
    static KeyboardUi none;
    return g_ui ? *g_ui : none;
}

void SetKeyboardUi(KeyboardUi* ui) {
    g_ui = ui;
}

}  // namespace z310
