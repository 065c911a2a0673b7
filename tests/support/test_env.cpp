#include "test_env.h"

#include <QDir>

#include "base/paths.h"

namespace z310::test {

ProgramFolderScope::ProgramFolderScope() {
    QDir(dir_.path()).mkpath(QStringLiteral("config"));
    SetProgramFolder(dir_.path());
}

ProgramFolderScope::~ProgramFolderScope() {
    SetProgramFolder(QString());
}

QString ProgramFolderScope::Path() const {
    return dir_.path() + '/';
}

QString BuiltProgramFolder() {
    return QStringLiteral(Z310_PROGRAM_DIR "/");
}

}  // namespace z310::test
