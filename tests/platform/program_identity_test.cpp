// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/program_identity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace z310 {
namespace {

// Tests how a process is identified for matching against profile paths, including programs run
// under the Windows compatibility layer. AddWindowsPrograms turns command-line arguments into full
// paths where the drive maps to a folder, or into bare file names otherwise; ProgramMatches
// compares a profile path with the executable, those paths and those names; ReadProgramIdentity
// builds the identity from a process entry under /proc or a given root. The drive lambda is given
// a lower-case letter, since both C: and c: resolve through cOnly.
TEST(ProgramIdentityTest, CompatibilityLayerCommandLines) {
    const QString driveC = "/home/u/.wine/drive_c";
    const DriveRoot cOnly = [&](QChar d) { return d == 'c' ? driveC : QString(); };
    const struct {
        const char* what;
        QStringList arguments;
        DriveRoot roots;
        QStringList paths, names;
    } cases[] = {
        {"drive mapped",
         {"C:\\Games\\Race\\Race.exe"},
         cOnly,
         {driveC + "/Games/Race/Race.exe"},
         {}},
        {"forward slashes", {"c:/Games/Race.exe"}, cOnly, {driveC + "/Games/Race.exe"}, {}},
        {"unknown drive", {"D:\\Race.EXE", "-windowed"}, cOnly, {}, {"Race.EXE"}},
        {"no prefix known", {"C:\\Games\\Race.exe"}, {}, {}, {"Race.exe"}},
        {"Proton passes a Unix path",
         {"/opt/proton/files/bin/wine64", "/home/u/games/Race/./Race.exe"},
         {},
         {"/home/u/games/Race/Race.exe"},
         {}},
        {"bare name", {"Race.exe"}, cOnly, {}, {"Race.exe"}},
        {"no .exe", {"wine64", "start", "/unix"}, cOnly, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramIdentity id;
        // Only arguments ending in .exe, in any case, count; backslashes become slashes, a Unix
        // path is kept with ./ removed, and an unmapped drive or an absent root keeps only the
        // file name.
        AddWindowsPrograms(c.arguments, c.roots, id);
        EXPECT_EQ(id.windowsPaths, c.paths);
        EXPECT_EQ(id.windowsNames, c.names);
    }
}

// Case is ignored throughout, and an empty path or / matches nothing. A Windows name matches the
// file name in any folder, while a mapped Windows path must agree in full, so Race.exe in another
// folder fails.
TEST(ProgramIdentityTest, MatchingIgnoresCaseAndNeverMatchesAnEmptyPath) {
    ProgramIdentity native{"/usr/games/Racer", {}, {}};
    ProgramIdentity wine{
        "/usr/lib/wine/wine64-preloader", {"/home/u/.wine/drive_c/Games/Race.exe"}, {"Other.exe"}};
    const struct {
        const char* profilePath;
        const ProgramIdentity* identity;
        bool matches;
    } cases[] = {
        {"/usr/games/Racer", &native, true},
        {"/USR/GAMES/racer", &native, true},
        {"/usr/games/Racer2", &native, false},
        {"", &native, false},
        {"/", &native, false},
        {"/home/u/.wine/drive_c/games/RACE.exe", &wine, true},
        {"/mnt/windows/Games/other.EXE", &wine, true},  // by file name
        {"/mnt/windows/Games/Race.exe", &wine, false},  // mapped: the folder must agree
        {"/usr/lib/wine/wine64-preloader", &wine, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profilePath);
        EXPECT_EQ(ProgramMatches(c.profilePath, *c.identity), c.matches);
    }
    EXPECT_FALSE(ProgramMatches("", ProgramIdentity{}));
}

TEST(ProgramIdentityTest, LoadersOfTheLayer) {
    // Only the file name counts, in any case: the wine and wine64 loaders and their preloaders
    // qualify, while names that merely begin with wine or add an extension do not.
    for (const char* p : {"/usr/bin/wine", "/usr/lib/wine/wine64-preloader",
                          "/opt/proton/files/bin/wine-preloader", "/usr/bin/WINE64"})
        EXPECT_TRUE(IsCompatibilityLoader(p)) << p;
    for (const char* p : {"/usr/bin/winecfg-not", "/usr/bin/vim", "", "/usr/bin/wine.sh"})
        EXPECT_FALSE(IsCompatibilityLoader(p)) << p;
}

// A fake /proc entry of a process under the layer, with its prefix's drive links.
TEST(ProgramIdentityTest, ReadsTheLayersCommandLineThroughItsPrefix) {
    QTemporaryDir root;
    const QString proc = root.filePath("proc"), prefix = root.filePath("pfx");
    ASSERT_TRUE(QDir().mkpath(proc + "/42") && QDir().mkpath(prefix + "/drive_c/Games") &&
                QDir().mkpath(prefix + "/dosdevices"));
    // The drive link is relative to dosdevices, so it must be resolved from there; the expected
    // path is canonical for the same reason.
    ASSERT_TRUE(QFile::link("../drive_c", prefix + "/dosdevices/c:"));
    ASSERT_TRUE(QFile::link("/usr/lib/wine/wine64-preloader", proc + "/42/exe"));
    const auto write = [&](const QString& file, const QByteArray& data) {
        QFile f(proc + "/42/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    // Explicit lengths keep the embedded NUL separators, where the const char* constructor would
    // stop: the 24 bytes hold the path, -fast and both terminators.
    write("cmdline", QByteArray("C:\\Games\\Race.exe\0-fast\0", 24));
    write("environ", QByteArray("HOME=/nowhere\0WINEPREFIX=", 25) + prefix.toLocal8Bit() + '\0');

    ProgramIdentity id;
    ASSERT_TRUE(ReadProgramIdentity(42, id, proc));
    EXPECT_EQ(id.executable, "/usr/lib/wine/wine64-preloader");
    EXPECT_EQ(id.windowsPaths,
              QStringList{QDir(prefix).canonicalPath() + "/drive_c/Games/Race.exe"});
    // Pid 43 has no entry under the fake root, so the read fails.
    EXPECT_FALSE(ReadProgramIdentity(43, id, proc));
}

TEST(ProgramIdentityTest, ANativeProcessIsItsExecutable) {
    ProgramIdentity id;
    ASSERT_TRUE(ReadProgramIdentity(getpid(), id));
    EXPECT_EQ(id.executable, QFile::symLinkTarget("/proc/self/exe"));
    EXPECT_TRUE(id.windowsPaths.isEmpty());
    // Pid 0 has no entry under /proc, so reading it fails.
    EXPECT_FALSE(ReadProgramIdentity(0, id));
}

}  // namespace
}  // namespace z310
