// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QWidget>
#include <memory>
#include <set>

#include "../support/test_env.h"
#include "model/key_names.h"
#include "skin/skin.h"
#include "skin/skin_file.h"
#include "skin/skin_picture.h"

// The generated skin set, loaded through the skin engine: every element the program looks
// up is there and inside its picture, and every picture has the size its user needs.
namespace z310 {
namespace {

// Every skin path in this file is built by appending a relative name straight onto this folder, so
// the trailing slash is needed. For example, "Z310/skin_keyboard.ini" resolves to the built
// program folder plus "skins/Z310/skin_keyboard.ini".
QString Skins() {
    return test::BuiltProgramFolder() + "skins/";
}

// Builds stem+number+suffix for the numbers 1 to count. For example, Numbered("Profile", 2, "_1")
// gives "Profile1_1" and "Profile2_1". A count of 0 or less gives an empty list.
QStringList Numbered(const QString& stem, int count, const QString& suffix = QString()) {
    QStringList names;
    for (int i = 1; i <= count; ++i) names << stem + QString::number(i) + suffix;
    return names;
}

// Copies the whole key name table into a QStringList once, at static initialisation, through an
// immediately invoked lambda. Both the keyboard file's expected names and the tint test iterate
// over this list.
const QStringList kPictureKeys = [] {
    QStringList names;
    for (const char* n : kKeyNames) names << QLatin1String(n);
    return names;
}();
// In the keyboard test, these keys must change no pixel, neither when hidden nor when tinted.
const QStringList kHiddenKeys = {"KEY_G6",         "KEY_G7",         "KEY_G8",
                                 "KEY_G9",         "KEY_G10",        "KEY_SCROLL_FUNC",
                                 "KEY_PREV_TRACK", "KEY_PLAY_PAUSE", "KEY_NEXT_TRACK"};
// The indicator lamps are hidden before tinting, like the hidden keys, but after tinting they must
// change at least 40 pixels, not zero.
const QStringList kIndicators = {"STATE_LED_WIN_LOCK", "STATE_LED_NUM_LOCK", "STATE_LED_CAPS_LOCK",
                                 "STATE_LED_SCROLL_LOCK", "STATE_LED_BTL"};
// Keys of the name table that an ISO full-size keyboard does not have.
const QStringList kKeysNotOnLayout = {"KEY_BACK_OBLIQUELINE1", "KEY_BACK_NONUS_PRIME", "KEY_K56"};

// One row of the parameterised SkinFile suite: a skin file path relative to Skins(), plus what the
// four SkinFile tests check about it.
struct SkinExpectation {
    const char* file;
    QStringList names;  // every element the program looks up in this file
    // Checked both ways against the loaded skin. When true, the skin must have a transparent
    // colour and a mask path, and its mask must agree pixel for pixel with the key colour. When
    // false, it must have neither.
    bool shaped;        // a window of its own with a mask
};

// gtest calls this overload to print a SkinExpectation parameter in failure output. It prints only
// the file path instead of a raw byte dump of the struct.
void PrintTo(const SkinExpectation& expected, std::ostream* os) {
    *os << expected.file;
}

// The caption and buttons shared by the framed dialog files; each spec adds its own names after
// these.
const QStringList kDialogFrame = {"Caption Title", "Ok", "Cancel", "Exit"};

// A function-local static, so the table is built once on the first call and returned by reference
// afterwards. The order of entries is the order in which the parameterised tests are generated.
const std::vector<SkinExpectation>& Specs() {
    static const std::vector<SkinExpectation> specs = {
        {"skin_main.ini",
         QStringList{"Min",
                     "Exit",
                     "Ok",
                     "Apply",
                     "Cancel",
                     "Help",
                     "Web",
                     "Page Pos",
                     "Language",
                     "Prev Device Page",
                     "Next Device Page",
                     "Profile Select",
                     "Profile Management",
                     "Update Tool",
                     "Device Select Popup",
                     "RESET DEFAULT",
                     "Reset",
                     "Import",
                     "Export",
                     "Light Sync",
                     "Update Button",
                     "Device Caption1",
                     "Device Caption",
                     "Page Caption",
                     "SW/FW Version",
                     "SW Version",
                     "HW Version",
                     "Not Support Caption",
                     "Device Image"} +
             Numbered("Page", 4),
         true},
        {"skin_message.ini", kDialogFrame + QStringList{"Caption Message", "Caption Message1"},
         true},
        {"skin_message_hint.ini", kDialogFrame + QStringList{"Caption Message", "Caption Message1"},
         true},
        {"skin_synchronize.ini",
         kDialogFrame +
             QStringList{"Device Icon Keyboard",
                         "Device Icon Mouse",
                         "Device Icon MousePad",
                         "Device Icon Headset",
                         "Device Icon Speaker",
                         "Device Icon Chassis",
                         "Device Icon Fan",
                         "Device Icon Hub",
                         "Light Effect Select",
                         "Led RGB Mode",
                         "Led Single Mode",
                         "Light Speed TrackBar",
                         "Light Bright TrackBar",
                         "red",
                         "green",
                         "blue",
                         "red_caption",
                         "green_caption",
                         "blue_caption",
                         "red_edit",
                         "green_edit",
                         "blue_edit",
                         "color_select",
                         "color_select_bar",
                         "current color",
                         "AppendToUser",
                         "rgb_edit",
                         "Color Preview R Caption",
                         "Color Preview G Caption",
                         "Color Preview B Caption",
                         "Light Effect Caption",
                         "Light Speed Caption",
                         "Light Speed Slow Caption",
                         "Light Speed Fast Caption",
                         "Light Bright Caption",
                         "Light Bright Off Caption",
                         "Light Bright Bright Caption",
                         "Caption UserDef",
                         "Caption current color",
                         "Led Setup Caption",
                         "Led RGB Mode Caption",
                         "Led Single Mode Caption"} +
             Numbered("UserDef", 9),
         true},
        // The first text field of the form is never filled in these two, and a string
        // has no file to browse for.
        {"skin_lanuch_program.ini",
         kDialogFrame +
             QStringList{"Hint Caption", "Hint1 Caption", "Gaming path to executeable", "browser"},
         true},
        {"skin_send_string.ini",
         kDialogFrame + QStringList{"Hint Caption", "Hint1 Caption", "Gaming path to executeable"},
         true},
        {"skin_shortcut.ini",
         kDialogFrame + QStringList{"None", "Ctrl", "Shift", "Alt", "Win+", "Single Key",
                                    "Caption Single Key"},
         true},
        {"skin_fire_button.ini",
         kDialogFrame + QStringList{"btn", "speed", "times", "Button Caption", "Speed Caption",
                                    "Times Caption", "Speed Hint Caption", "Times Hint Caption"},
         true},
        {"skin_fire_keyboard.ini",
         kDialogFrame + QStringList{"btn", "speed", "times", "Button Caption", "Speed Caption",
                                    "Times Caption", "Speed Hint Caption", "Times Hint Caption"},
         true},
        {"skin_macro_manager.ini",
         kDialogFrame + QStringList{"BUTTON_New",
                                    "BUTTON_Delete",
                                    "BUTTON_Copy",
                                    "BUTTON_ExportMacro",
                                    "BUTTON_ImportMacro",
                                    "BUTTON_Start_Record",
                                    "BUTTON_Delay_ON",
                                    "BUTTON_Delay_OFF",
                                    "BUTTON_Delay_ON_FIXED",
                                    "Record Before",
                                    "Record After",
                                    "BUTTON_LoopTimes",
                                    "BUTTON_LoopTimes_Until_Press",
                                    "BUTTON_LoopTimes_Until_Release",
                                    "Macro_Select",
                                    "Insert_Delay",
                                    "Macro_Item_Delete",
                                    "Macro_Item_Delete_All",
                                    "Macro_Item_Insert",
                                    "Macro_Item_Up",
                                    "Macro_Item_Down",
                                    "Edit_Macro_Name",
                                    "Edit_Times",
                                    "Edit_Fixed_Delay",
                                    "BUTTON_List_MacroName",
                                    "BUTTON_List_MacroName ItemHeight",
                                    "BUTTON_List_key_sequence_ex",
                                    "BUTTON_List_key_sequence_ex_No",
                                    "BUTTON_List_key_sequence_ex_Device",
                                    "BUTTON_List_key_sequence_ex_Action",
                                    "BUTTON_List_key_sequence_ex_Key",
                                    "Page Insert Option",
                                    "Caption Macro Select",
                                    "Caption Macro Name",
                                    "Caption Macro Data",
                                    "Caption Edit Times",
                                    "Caption BUTTON_LoopTimes_Until_Press",
                                    "Caption BUTTON_LoopTimes_Until_Release",
                                    "Caption Delay Time",
                                    "Caption Delay On",
                                    "Caption Delay Off",
                                    "Caption Delay Fixed",
                                    "Caption Edit Delay",
                                    "Caption Record Mode",
                                    "Caption Record Before",
                                    "Caption Record After",
                                    "Caption Key SeqEx NO",
                                    "Caption Key SeqEx Device",
                                    "Caption Key SeqEx Action",
                                    "Caption Key SeqEx Key",
                                    "Caption Insert Option"},
         true},
        {"skin_select_macro.ini",
         kDialogFrame + QStringList{"Macro Select", "Caption Macro Select", "Repeat Times",
                                    "Repeat Always", "Repeat Break", "Caption Repeat Times",
                                    "Caption Repeat Always", "Caption Repeat Break", "Edit_Times"},
         true},
        {"skin_macro_insert.ini",
         QStringList{"Ok", "Cancel", "Insert Mode Select", "BUTTON_Start_Record",
                     "BUTTON_Delay_ON_OFF", "BUTTON_Delay_ON", "BUTTON_Delay_OFF",
                     "BUTTON_Delay_ON_FIXED", "Caption Delay On", "Caption Delay Off",
                     "Caption Delay Fixed", "Edit_Fixed_Delay"},
         false},
        {"skin_macro_insert_delay.ini",
         QStringList{"Ok", "Cancel", "Insert Mode Select", "Edit_Fixed_Delay",
                     "Caption Delay Fixed"},
         false},
        {"skin_profile_manager.ini",
         kDialogFrame +
             QStringList{"Caption Profile List", "Caption Profile Item", "Caption Profile Name",
                         "Caption Hint Profile Name", "Caption Profile Path", "Profile name",
                         "Gaming path to executeable", "browser", "Profile Apply", "Import",
                         "Export"} +
             Numbered("Profile", 5) + Numbered("Profile", 5, "_1"),
         true},
        // "Download" and "Borwse" are always disabled and do nothing, so the set leaves them out.
        {"skin_update_hint.ini",
         QStringList{"Caption Title", "Update", "Cancel", "Exit"} + Numbered("DeviceSel", 10),
         true},
        {"skin_update_exe.ini",
         QStringList{"Caption Title", "Caption Path", "local file name", "ProgressBar",
                     "Caption State", "Caption Download FileName", "Caption Hint", "Close", "Exit"},
         true},
        {"Z310/skin_performance.ini",
         QStringList{"Key Mode Caption", "Key Std Mode Caption", "Key Game Mode Caption",
                     "Key Std Mode", "Key Game Mode", "Repeat Delay Caption", "Slow Caption",
                     "Fast Caption", "Repeat Delay", "Repeat Speed Caption",
                     "Repeat Speed Slow Caption", "Repeat Speed Fast Caption", "Repeat Speed",
                     "Test Repeat Caption", "Repeat Delay Test"},
         false},
        {"Z310/skin_backlight.ini",
         QStringList{"Keyboard Pos",
                     "Backlight Effect Caption",
                     "LightEffect",
                     "LightEffect UserMode",
                     "Backlight Effect UserMode",
                     "Backlight Effect",
                     "Basic Color Caption",
                     "Color Preview R Caption",
                     "Color Preview G Caption",
                     "Color Preview B Caption",
                     "Color Preview Caption",
                     "Color Preview",
                     "Color Preview R",
                     "Color Preview G",
                     "Color Preview B",
                     "Brightness Caption",
                     "Brightness Dark Caption",
                     "Brightness Light Caption",
                     "Brightness",
                     "Speed Caption",
                     "Speed Slow Caption",
                     "Speed Fast Caption",
                     "Speed",
                     "Color Select Panel",
                     "Color Select Panel1",
                     "Color Preview Edit R",
                     "Color Preview Edit G",
                     "Color Preview Edit B"} +
             Numbered("Basic Color", 9),
         false},
        {"Z310/skin_assignment.ini",
         QStringList{"Macro Button Caption", "G Mode Function Caption", "G Mode On Caption",
                     "G Mode Off Caption", "G Mode On", "G Mode Off", "G Mode Option Dis Alt_Tab",
                     "G Mode Option Dis Alt_F4", "G Mode Option Dis Shift_Tab",
                     "G Mode Option Dis win", "G Mode Option Swap WASD"} +
             Numbered("Macro Button", 10) + Numbered("MacroExtRect", 10) +
             Numbered("MacroLabel", 10),
         false},
        {"Z310/skin_keyboard.ini", kPictureKeys + QStringList{"KEY_ENTER_EXT"} + kIndicators,
         false},
    };
    // Returns a reference into the static, which stays valid for the whole run.
    return specs;
}

// Loads a skin file through the engine with the folder from Skins(). The owner is used only by the
// state-picture test; the other arguments are always the same. Callers treat a null result as a
// failed load.
std::unique_ptr<TSkin> Load(const QString& file, QWidget* owner = nullptr) {
    return CreateSkin(Skins(), file, owner, nullptr, 0, 0);
}

// The caller must pass a found element; there is no null check here.
QSize SizeOf(const TSkinButton* b) {
    return b->body.rect.ToQRect().size();
}

// Bits per pixel from a Windows bitmap's header, 0 when it is not one.
int BitmapDepth(const QString& path) {
    // A file that cannot be opened counts as depth 0, so any EXPECT_EQ against 24 fails for a
    // missing picture too.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // Thirty bytes cover the 14-byte file header and the first 16 bytes of the info header, which
    // end with the 2-byte bit count.
    const QByteArray head = f.read(30);
    if (head.size() < 30 || !head.startsWith("BM")) return 0;
    // Reads the bit count little-endian from offsets 28 and 29. A 24-bit bitmap stores 0x18 0x00
    // there, giving 24. The unsigned char casts keep bytes above 127 from sign-extending.
    return static_cast<unsigned char>(head[28]) | (static_cast<unsigned char>(head[29]) << 8);
}

// Bits per pixel of a PNG's colour (8-bit RGB: 24), 0 when it is no 8-bit PNG without alpha.
int PngDepth(const QString& path) {
    // As in BitmapDepth, a file that cannot be opened yields 0.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // Twenty-six bytes reach the IHDR chunk's bit depth and colour type. They come after the
    // 8-byte signature, the 4-byte chunk length, the "IHDR" tag at offset 12, and the width and
    // height at offsets 16 to 23.
    const QByteArray head = f.read(26);
    if (head.size() < 26 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return 0;
    // Offset 24 is the bit depth and offset 25 the colour type; 2 means RGB with no alpha or
    // palette. Only 8 bits per channel with type 2 reports 24. A 16-bit or RGBA PNG reports 0.
    return head[24] == 8 && head[25] == 2 ? 24 : 0;
}

// An area the program lays another skin over: never hit and never drawn.
bool IsInert(const TSkinButton& b) {
    // An element counts as inert when its slantLeft value is at least the area of its body
    // rectangle. For example, a 30 by 20 element is inert once slantLeft reaches 600. Inert
    // elements are skipped by the caption-area and overlap checks.
    return b.slantLeft >= b.body.rect.Width() * b.body.rect.Height();
}

bool Overlap(const SkinRect& a, const SkinRect& b) {
    // Rectangles are treated as half-open, so the strict comparisons let neighbours share an edge.
    // For example, left 0 right 10 and left 10 right 20 give 10 < 10, which is false, so there is
    // no overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The fixture carries only the parameter; each TEST_P loads its own skin, so no state is shared
// between tests or files.
class SkinFile : public testing::TestWithParam<SkinExpectation> {};

// For each spec, every expected name must resolve to an element whose body lies inside the normal
// picture, and whose caption area is non-empty and inside the body.
TEST_P(SkinFile, DefinesEveryElementInsideItsPicture) {
    const SkinExpectation& expected = GetParam();
    const std::unique_ptr<TSkin> skin = Load(expected.file);
    ASSERT_TRUE(skin) << expected.file;
    // The normal picture's size is the skin's size; the other checks in this suite measure against
    // it.
    const QSize size = skin->NormalPicture().size();
    EXPECT_LE(size.width(), 1280);
    EXPECT_LE(size.height(), 720);
    for (const QString& name : expected.names) {
        const TSkinButton* b = skin->FindButton(name);
        // An ASSERT here ends the test at the first missing name, because the following lines
        // dereference b.
        ASSERT_TRUE(b) << expected.file << ": " << name.toStdString();
        const SkinRect& r = b->body.rect;
        // The engine moves an edge that reaches the last column or row; none may need it.
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right < size.width() - 1 &&
                    r.bottom < size.height() - 1)
            << expected.file << ": " << name.toStdString();
        // Inert elements have their position checked but not their caption area.
        if (IsInert(*b)) continue;
        const SkinRect& t = b->textRect;
        // The caption area may touch the body's edges, so the comparisons are inclusive.
        EXPECT_TRUE(!t.IsEmpty() && t.left >= r.left && t.right <= r.right && t.top >= r.top &&
                    t.bottom <= r.bottom)
            << expected.file << ": caption area of " << name.toStdString();
    }
}

// Checks all elements in the file, not only the expected ones. Names must be unique, and no two
// non-inert bodies may overlap.
TEST_P(SkinFile, ElementsDoNotOverlapAndNamesAreUnique) {
    const SkinExpectation& expected = GetParam();
    const std::unique_ptr<TSkin> skin = Load(expected.file);
    ASSERT_TRUE(skin);
    // The pairwise loop walks this list in order, so each pair is tested once, with the earlier
    // element as i.
    const auto& buttons = skin->Buttons();
    std::set<QString> names;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // std::set::insert reports false in .second when the name was already present, which flags
        // the second occurrence of a duplicate.
        EXPECT_TRUE(names.insert(buttons[i]->name).second) << buttons[i]->name.toStdString();
        if (IsInert(*buttons[i])) continue;
        // Starting at i + 1 skips self-comparison and the mirrored pair. The check is quadratic in
        // the number of elements, which is fine for these file sizes.
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            if (IsInert(*buttons[j])) continue;
            EXPECT_FALSE(Overlap(buttons[i]->body.rect, buttons[j]->body.rect))
                << expected.file << ": " << buttons[i]->name.toStdString() << " and "
                << buttons[j]->name.toStdString();
        }
    }
}

// Every state picture must match the normal picture's size. Each picture file the ini names must
// be a 24-bit bitmap on disk. For shaped skins, the mask must agree with the key colour
// everywhere.
TEST_P(SkinFile, StatePicturesAreTwentyFourBitAndTheSizeOfNormal) {
    const SkinExpectation& expected = GetParam();
    // The owner is declared before the skin, so it is destroyed after the skin is released.
    QWidget owner;
    const std::unique_ptr<TSkin> skin = Load(expected.file, &owner);
    ASSERT_TRUE(skin);
    const QSize size = skin->NormalPicture().size();
    // The four state pictures must be exactly the normal size; a smaller or larger picture fails
    // here.
    for (const SkinLayer* pic : {&skin->OverPicture(), &skin->DownPicture(),
                                 &skin->DisablePicture(), &skin->HidePicture()})
        EXPECT_EQ(pic->size(), size) << expected.file;
    // The colour mask is optional; when it is loaded, it must match the normal size too.
    if (!skin->ColorMaskPicture().isNull()) {
        EXPECT_EQ(skin->ColorMaskPicture().size(), size);
    }

    // The ini is read directly rather than through the engine, so the files as written on disk are
    // checked, not whatever the engine made of them.
    ProfileIni ini;
    ASSERT_TRUE(ini.Load(Skins() + expected.file));
    const QString folder = FolderOf(Skins() + expected.file);
    for (const char* key : {"Normal", "Over", "Down", "Disable", "Hide", "ColorMask", "Mask"}) {
        const QString file = ini.Value("SCREEN", key);
        // An empty value means the key is absent from the SCREEN section, and that picture is not
        // checked.
        if (file.isEmpty()) continue;
        // A PNG, a missing file or a bitmap of another depth all yield something other than 24
        // here.
        EXPECT_EQ(BitmapDepth(folder + file), 24) << expected.file << ' ' << key;
    }

    // Both checks compare with the spec's shaped flag, so a transparent colour without a mask
    // path, or the reverse, fails one of them.
    EXPECT_EQ(skin->HasTransparentColor(), expected.shaped) << expected.file;
    EXPECT_EQ(!skin->MaskPath().isEmpty(), expected.shaped) << expected.file;
    if (!expected.shaped) return;
    // The shape of the mask, the key colour of the pictures and the window agree: a pixel is
    // cut away exactly when the mask is white there.
    const QImage mask = LoadSkinPicture(skin->MaskPath());
    ASSERT_EQ(mask.size(), size);
    // Both the normal and the hide picture are compared. The hide picture is a SkinLayer,
    // converted to a QImage for sampling.
    for (const QImage& pic : {skin->NormalPicture(), skin->HidePicture().ToImage()})
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                ASSERT_EQ(SampleColour(mask, x, y) == 0xFFFFFFu,
                          SampleColour(pic, x, y) == skin->TransparentColor())
                    << expected.file << " at " << x << ',' << y;
}

// For each picture named in SCREEN, its 2x twin must be a 24-bit PNG. For shaped skins, the twin's
// key-colour pixels must be exactly the 2x2 blocks under the mask's white logical pixels.
TEST_P(SkinFile, TwinsAreTwiceTheSizeAndCutTheSameShape) {
    const SkinExpectation& expected = GetParam();
    ProfileIni ini;
    ASSERT_TRUE(ini.Load(Skins() + expected.file));
    const QString folder = FolderOf(Skins() + expected.file);
    // Mask is left out because masks are never given twins; the set-wide test skips "_mask.bmp"
    // files for the same reason.
    for (const char* key : {"Normal", "Over", "Down", "Disable", "Hide", "ColorMask"}) {
        const QString file = ini.Value("SCREEN", key);
        if (file.isEmpty()) continue;
        // The twins are compressed; the plain pictures stay plain bitmaps.
        const QString twin = TwinFile(folder + file, 2);
        // TwinFile is asked for the factor 2 twin of the named file; the result must be a PNG
        // twin, not a bitmap.
        EXPECT_TRUE(twin.endsWith("@2x.png")) << expected.file << ' ' << key;
        EXPECT_EQ(PngDepth(twin), 24) << expected.file << ' ' << key;
    }
    if (!expected.shaped) return;
    // Each logical pixel the mask cuts is cut whole at 2x, and nothing else is, so the
    // shape in logical pixels shows no key colour at any density.
    const QImage mask = LoadSkinPicture(folder + ini.Value("SCREEN", "Mask"));
    // The twins are compared with this fixed colour, not with the skin's TransparentColor().
    const QRgb key = qRgb(255, 0, 254);
    for (const char* state : {"Normal", "Hide"}) {
        const QImage twin = LoadSkinPicture(TwinFile(folder + ini.Value("SCREEN", state), 2));
        // Each dimension must be exactly doubled; for example, a 400 by 300 mask needs an 800 by
        // 600 twin.
        ASSERT_EQ(twin.size(), mask.size() * 2);
        for (int y = 0; y < twin.height(); ++y)
            for (int x = 0; x < twin.width(); ++x)
                ASSERT_EQ((mask.pixel(x / 2, y / 2) & 0xFFFFFFu) == 0xFFFFFFu,
                          twin.pixel(x, y) == key)
                    << expected.file << ' ' << state << " at " << x << ',' << y;
    }
}

// Walks every bitmap below the skins folder, including subfolders. Each plain picture except masks
// must have a 2x twin, and no twin may itself be a bitmap.
TEST(SkinSet, EveryPictureButTheMasksHasItsTwin) {
    int pictures = 0;
    QDirIterator it(Skins(), {"*.bmp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Names containing '@' are twins themselves and are not counted as pictures.
        if (path.contains('@') || path.endsWith("_mask.bmp")) continue;
        ++pictures;
        EXPECT_TRUE(HasTwin(path, 2)) << path.toStdString();
    }
    // The lower bound keeps the test from passing vacuously when the folder is empty or the wrong
    // one.
    EXPECT_GT(pictures, 100);
    QDirIterator bitmapTwins(Skins(), {"*@2x.bmp"}, QDir::Files, QDirIterator::Subdirectories);
    // gtest evaluates the streamed message only when the expectation fails, so next() runs only
    // when a bitmap twin exists, and it names the first one found.
    EXPECT_FALSE(bitmapTwins.hasNext()) << bitmapTwins.next().toStdString();
}

// Generates one instance of each SkinFile test per entry in Specs(). It is named by the file path
// with every non-alphanumeric character replaced by '_'; for example, "skin_main.ini" becomes
// "skin_main_ini".
INSTANTIATE_TEST_SUITE_P(AllFiles, SkinFile, testing::ValuesIn(Specs()),
                         [](const testing::TestParamInfo<SkinExpectation>& info) {
                             std::string name = info.param.file;
                             // gtest test names allow only letters, digits and underscores, so
                             // '/', '.' and spaces are replaced. The unsigned char cast keeps
                             // isalnum defined for bytes above 127.
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Child skins must exactly match the size of the host elements they are laid into. The device
// pages go into the main window's "Page Pos", the keyboard into the backlight page's "Keyboard
// Pos", and the insert panels into the macro manager's "Page Insert Option".
TEST(SkinSet, PanelsFitTheAreasTheyAreLaidInto) {
    const auto main = Load("skin_main.ini");
    const auto backlight = Load("Z310/skin_backlight.ini");
    const auto manager = Load("skin_macro_manager.ini");
    ASSERT_TRUE(main && backlight && manager);
    const QRect pagePos = main->FindButton("Page Pos")->body.rect.ToQRect();
    for (const char* page :
         {"Z310/skin_performance.ini", "Z310/skin_backlight.ini", "Z310/skin_assignment.ini"}) {
        const auto skin = Load(page);
        ASSERT_TRUE(skin);
        // Only the size is compared; the position within the host comes from the host element
        // itself.
        EXPECT_EQ(skin->NormalPicture().size(), pagePos.size()) << page;
    }
    const auto keyboard = Load("Z310/skin_keyboard.ini");
    ASSERT_TRUE(keyboard);
    EXPECT_EQ(keyboard->NormalPicture().size(),
              backlight->FindButton("Keyboard Pos")->body.rect.ToQRect().size());
    const QSize insertArea = manager->FindButton("Page Insert Option")->body.rect.ToQRect().size();
    for (const char* page : {"skin_macro_insert.ini", "skin_macro_insert_delay.ini"}) {
        const auto skin = Load(page);
        ASSERT_TRUE(skin);
        EXPECT_EQ(skin->NormalPicture().size(), insertArea) << page;
    }
    // Both pages of the update window share one window.
    EXPECT_EQ(Load("skin_update_exe.ini")->NormalPicture().size(),
              Load("skin_update_hint.ini")->NormalPicture().size());
}

// Pictures that the program loads by file name, rather than through an ini, must match the size of
// the element they are drawn on and be 24-bit bitmaps. Elements sharing a picture's name in other
// files must have the same size.
TEST(SkinSet, PicturesLoadedByNameHaveTheSizeOfTheirElement) {
    const auto main = Load("skin_main.ini");
    const auto manager = Load("skin_macro_manager.ini");
    const auto selection = Load("skin_select_macro.ini");
    const auto sync = Load("skin_synchronize.ini");
    ASSERT_TRUE(main && manager && selection && sync);
    struct Case {
        const char* file;
        QSize size;
    };
    // Expected sizes are taken from the loaded skins, so moving or resizing an element in the ini
    // requires resizing its picture to match.
    const QSize tool = SizeOf(main->FindButton("Update Tool"));
    const QSize repeat = SizeOf(manager->FindButton("Edit_Times"));
    const QSize delay = SizeOf(manager->FindButton("Edit_Fixed_Delay"));
    const QSize spin = SizeOf(sync->FindButton("red_caption"));
    // The normal, over and down variants of one element share a single expected size. The scroll
    // bar picture has no element and is checked against a fixed size.
    const Case cases[] = {
        {"Main_UpdateToolButton_normal.bmp", tool},
        {"Main_UpdateToolButton_over.bmp", tool},
        {"Main_UpdateToolButton_down.bmp", tool},
        {"Main_UpdateToolButton-1_normal.bmp", tool},
        {"Main_UpdateToolButton-1_over.bmp", tool},
        {"Main_UpdateToolButton-1_down.bmp", tool},
        {"Macro_RepeatEdit.bmp", repeat},
        {"Macro_DelayEdit.bmp", delay},
        {"colorEx_choice_UD_normal.bmp", spin},
        {"colorEx_choice_UD_over.bmp", spin},
        {"colorEx_choice_UD_down.bmp", spin},
        {"Z310/Device_Image.bmp", SizeOf(main->FindButton("Device Image"))},
        {"ScrollBar.bmp", QSize(144, 54)},
    };
    for (const Case& c : cases) {
        // The loaded size and the on-disk depth are checked separately, so a correctly sized PNG
        // still fails the depth check.
        EXPECT_EQ(LoadSkinPicture(Skins() + c.file).size(), c.size) << c.file;
        EXPECT_EQ(BitmapDepth(Skins() + c.file), 24) << c.file;
    }
    // The pictures are applied to every element of that name.
    EXPECT_EQ(SizeOf(selection->FindButton("Edit_Times")), repeat);
    // The insert panels reuse the delay edit picture, so their "Edit_Fixed_Delay" element must
    // have the macro manager's size.
    for (const char* page : {"skin_macro_insert.ini", "skin_macro_insert_delay.ini"})
        EXPECT_EQ(SizeOf(Load(page)->FindButton("Edit_Fixed_Delay")), delay) << page;
    EXPECT_EQ(SizeOf(sync->FindButton("green_caption")), spin);
    EXPECT_EQ(SizeOf(sync->FindButton("blue_caption")), spin);
}

// All eight slider thumb pictures of each listed skin must have some background pixels in their
// sampled key colour, but fewer than half. Each listed slider must then get a non-empty thumb in
// either direction.
TEST(SkinSet, SliderThumbsFitEverySliderAndKeyOutTheirBackground) {
    const std::pair<const char*, QStringList> sliders[] = {
        {"Z310/skin_performance.ini", {"Repeat Delay", "Repeat Speed"}},
        {"Z310/skin_backlight.ini", {"Brightness", "Speed"}},
        {"skin_synchronize.ini",
         {"Light Speed TrackBar", "Light Bright TrackBar", "red", "green", "blue"}},
    };
    for (const auto& [file, names] : sliders) {
        const auto skin = Load(file);
        ASSERT_TRUE(skin);
        // Indices 0 to 7 are the eight thumb pictures the skin exposes; an ASSERT on a null one
        // stops before sampling.
        for (int k = 0; k < 8; ++k) {
            const QImage& arrow = skin->ArrowPicture(k);
            ASSERT_FALSE(arrow.isNull()) << k;
            // The sampled colour is the background the thumb leaves out; the thumb itself
            // must keep pixels of its own.
            int keyed = 0;
            for (int y = 0; y < arrow.height(); ++y)
                for (int x = 0; x < arrow.width(); ++x)
                    keyed += SampleColour(arrow, x, y) == skin->ArrowKeyColour(k);
            // The bounds are strict. For example, a 10 by 20 thumb of 200 pixels needs between 1
            // and 99 keyed pixels.
            EXPECT_GT(keyed, 0) << k;
            EXPECT_LT(keyed, arrow.width() * arrow.height() / 2) << k;
        }
        for (const QString& name : names) {
            // MakeSlider is called twice on the same element, once for each direction value, with
            // the other arguments fixed. The thumb must exist after each call.
            for (bool direction : {false, true}) {
                skin->MakeSlider(name, 0, 10, 5, false, true, direction, 0, 0, 0, 0, false);
                const TSkinButton* b = skin->FindButton(name);
                EXPECT_TRUE(b->withThumb && !b->thumb.rect.IsEmpty())
                    << file << ": " << name.toStdString();
            }
        }
    }
}

// Caption areas that host native controls must meet minimum sizes. The macro manager's event-list
// column markers must also tile the list from its left edge without passing its right edge.
TEST(SkinSet, ValueElementsAndHostsHaveRoomForTheirControls) {
    struct Case {
        const char* file;
        const char* name;
        // Width and height are each compared with >=, so a caption area exactly this size passes.
        QSize minimum;  // of the caption area, where native controls are placed
    };
    const Case cases[] = {
        {"skin_main.ini", "Profile Select", {120, 26}},
        {"Z310/skin_performance.ini", "Repeat Delay Test", {200, 26}},
        {"Z310/skin_backlight.ini", "Color Select Panel", {120, 120}},
        {"Z310/skin_backlight.ini", "Color Preview Edit R", {40, 22}},
        {"Z310/skin_backlight.ini", "Color Preview R", {80, 16}},
        {"skin_synchronize.ini", "color_select", {120, 120}},
        {"skin_synchronize.ini", "color_select_bar", {16, 120}},
        {"skin_synchronize.ini", "red_edit", {40, 22}},
        {"skin_synchronize.ini", "red_caption", {48, 20}},
        {"skin_macro_manager.ini", "BUTTON_List_MacroName", {200, 200}},
        {"skin_macro_manager.ini", "BUTTON_List_key_sequence_ex", {280, 240}},
        {"skin_macro_manager.ini", "Edit_Times", {40, 22}},
        {"skin_macro_manager.ini", "Edit_Fixed_Delay", {40, 22}},
        {"skin_macro_manager.ini", "Edit_Macro_Name", {200, 22}},
        {"skin_profile_manager.ini", "Profile name", {200, 22}},
        {"skin_profile_manager.ini", "Gaming path to executeable", {200, 22}},
        {"skin_lanuch_program.ini", "Gaming path to executeable", {300, 22}},
        {"skin_send_string.ini", "Gaming path to executeable", {300, 22}},
        {"skin_shortcut.ini", "Single Key", {200, 22}},
        {"skin_fire_keyboard.ini", "btn", {200, 22}},
        {"skin_fire_button.ini", "speed", {60, 22}},
        {"skin_fire_button.ini", "times", {60, 22}},
        {"skin_update_exe.ini", "local file name", {300, 22}},
        {"skin_update_exe.ini", "ProgressBar", {300, 16}},
    };
    // Each case loads its file afresh; a missing file or name ends the test before the size is
    // read.
    for (const Case& c : cases) {
        const auto skin = Load(c.file);
        ASSERT_TRUE(skin) << c.file;
        const TSkinButton* b = skin->FindButton(c.name);
        ASSERT_TRUE(b) << c.name;
        EXPECT_GE(b->textRect.Width(), c.minimum.width()) << c.file << ": " << c.name;
        EXPECT_GE(b->textRect.Height(), c.minimum.height()) << c.file << ": " << c.name;
    }
    // Column markers of the event list lie on the list's columns; the last gives the row height.
    const auto manager = Load("skin_macro_manager.ini");
    const SkinRect list = manager->FindButton("BUTTON_List_key_sequence_ex")->body.rect;
    // Starts the chain at the list's left edge, so the first column marker must begin exactly
    // there.
    int right = list.left;
    for (const char* column :
         {"BUTTON_List_key_sequence_ex_No", "BUTTON_List_key_sequence_ex_Device",
          "BUTTON_List_key_sequence_ex_Action", "BUTTON_List_key_sequence_ex_Key"}) {
        const SkinRect r = manager->FindButton(column)->body.rect;
        // Each marker must start where the previous one ended. For example, a list at left 20
        // whose "No" marker spans 20 to 60 requires the "Device" marker to start at 60.
        EXPECT_EQ(r.left, right) << column;
        right = r.right;
    }
    // The markers may stop short of the list's right edge but must not pass it.
    EXPECT_LE(right, list.right);
    // The last column marker's height serves as the row height, and so does the height of the
    // separate item-height marker for the name list. Both must be at least 16.
    EXPECT_GE(manager->FindButton("BUTTON_List_key_sequence_ex_Key")->body.rect.Height(), 16);
    EXPECT_GE(manager->FindButton("BUTTON_List_MacroName ItemHeight")->body.rect.Height(), 16);
}

// For each macro slot 1 to 10, matching the Numbered counts in the assignment spec, the button,
// its linked area and its label must share a top edge and run left to right.
TEST(SkinSet, MacroButtonsCarryTheirLinkedAreaAndLabel) {
    const auto skin = Load("Z310/skin_assignment.ini");
    ASSERT_TRUE(skin);
    for (int k = 1; k <= 10; ++k) {
        const SkinRect button = skin->FindButton(QString("Macro Button%1").arg(k))->body.rect;
        const SkinRect ext = skin->FindButton(QString("MacroExtRect%1").arg(k))->body.rect;
        const SkinRect label = skin->FindButton(QString("MacroLabel%1").arg(k))->body.rect;
        // One row: label, linked area, button. The label stays clear of the linked area,
        // which is redrawn with the button and would wipe the label's caption.
        EXPECT_EQ(ext.top, button.top) << k;
        EXPECT_EQ(label.top, button.top) << k;
        // Both orderings use <=, so adjacent elements may share an edge but not overlap.
        EXPECT_LE(label.right, ext.left) << k;
        EXPECT_LE(ext.right, button.left) << k;
    }
}

// A key shows its lighting colour when tinted, the way the keyboard pages show what the
// keyboard reports; hidden elements sit where hiding them changes nothing.
TEST(SkinSet, KeyboardPictureShowsEveryKeysColour) {
    // Tints every key and lamp, one at a time, on one loaded keyboard skin. Changed pixels are
    // counted against a single untouched copy of the canvas.
    const auto skin = Load("Z310/skin_keyboard.ini");
    ASSERT_TRUE(skin);
    // The colour mask must be present for tinting to have anything to work from; the test stops if
    // it is not.
    ASSERT_FALSE(skin->ColorMaskPicture().isNull());
    // copy() detaches the baseline from the canvas, so later drawing on the canvas does not alter
    // it. The baseline is never refreshed, so every count is relative to the canvas as first
    // loaded.
    const QImage before = skin->CanvasPicture().copy();
    // Counts pixels inside the half-open rectangle that differ from the baseline. Earlier keys'
    // changes are included only where rectangles overlap, which the overlap test rules out for
    // non-inert elements.
    const auto changedPixels = [&](const SkinRect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += SampleColour(skin->CanvasPicture(), x, y) != SampleColour(before, x, y);
        return n;
    };
    for (const QString& name : kPictureKeys + kIndicators) {
        const TSkinButton* b = skin->FindButton(name);
        ASSERT_TRUE(b) << name.toStdString();
        // Hidden keys and lamps are hidden before tinting, and hiding must leave their area
        // untouched.
        const bool hidden = kHiddenKeys.contains(name) || kIndicators.contains(name);
        if (hidden) {
            skin->SetVisible(name, false);
            EXPECT_EQ(changedPixels(b->body.rect), 0) << "hiding " << name.toStdString();
        }
        // Every name, hidden or not, is tinted at 100 and given a red swatch, so the counts below
        // measure what tinting drew.
        skin->MakeTint(name, 100);
        skin->SetSwatchColor(name, MakeColour(255, 0, 0), 100, false);
        const int changed = changedPixels(b->body.rect);
        // Hidden keys and keys the layout lacks must draw nothing. Lamps must change at least 40
        // pixels. Any other key must change more than a quarter of its area; for example, a 40 by
        // 40 key needs over 400 changed pixels.
        if (kHiddenKeys.contains(name) || kKeysNotOnLayout.contains(name))
            EXPECT_EQ(changed, 0) << name.toStdString();
        else if (kIndicators.contains(name))
            EXPECT_GE(changed, 40) << name.toStdString();  // the lamp's window lights up
        else
            EXPECT_GT(changed, b->body.rect.Width() * b->body.rect.Height() / 4)
                << name.toStdString();
        // Lit keys turn red; unlit parts keep their colour.
        const uint32_t centre =
            SampleColour(skin->CanvasPicture(), b->body.rect.left + b->body.rect.Width() / 2,
                         b->body.rect.top + b->body.rect.Height() / 2);
        // Skipped for lamps and for elements that changed nothing. Otherwise red must exceed green
        // by more than 40 at the key's centre.
        if (changed > 0 && !kIndicators.contains(name)) {
            EXPECT_GT(ColourRed(centre), ColourGreen(centre) + 40) << name.toStdString();
        }
    }
    // The two parts of the Enter key make one L.
    const SkinRect top = skin->FindButton("KEY_ENTER")->body.rect;
    const SkinRect lower = skin->FindButton("KEY_ENTER_EXT")->body.rect;
    EXPECT_EQ(lower.top, top.bottom);
    EXPECT_EQ(lower.right, top.right);
    EXPECT_GT(lower.left, top.left);
}

// Each tray icon file must be readable, and every image in it must have alpha. Among the widths,
// it must include 16, 32, 48 and 256; other sizes are allowed.
TEST(SkinSet, TrayIconsCarrySmallAndLargeImages) {
    for (const char* file : {"Icon.ico", "IconUnplug.ico"}) {
        QImageReader reader(test::BuiltProgramFolder() + file);
        ASSERT_TRUE(reader.canRead()) << file;
        std::set<int> sizes;
        // jumpToImage is asserted before read(), so a frame that cannot be reached stops the test
        // instead of reading the wrong image.
        for (int i = 0; i < reader.imageCount(); ++i) {
            ASSERT_TRUE(reader.jumpToImage(i));
            const QImage image = reader.read();
            ASSERT_FALSE(image.isNull()) << file << ' ' << i;
            EXPECT_TRUE(image.hasAlphaChannel());
            // Sizes are collected by width only, so a non-square frame counts under its width.
            sizes.insert(image.width());
        }
        for (int size : {16, 32, 48, 256}) EXPECT_TRUE(sizes.count(size)) << file << ' ' << size;
    }
}

}  // namespace
}  // namespace z310
