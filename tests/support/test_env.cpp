#include "test_env.h"

#include <sys/resource.h>

#include <QDir>
#include <csignal>

#include "base/paths.h"

namespace z310::test {

ProgramFolderScope::ProgramFolderScope() {
    QDir(dir_.path()).mkpath(QStringLiteral("config"));
    SetProgramFolder(dir_.path());
}

ProgramFolderScope::~ProgramFolderScope() { SetProgramFolder(QString()); }

QString ProgramFolderScope::Path() const { return dir_.path() + '/'; }

FileSizeLimit::FileSizeLimit(long bytes) {
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    old_ = lim.rlim_cur;
    oldHandler_ = reinterpret_cast<void*>(std::signal(SIGXFSZ, SIG_IGN));
    lim.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &lim);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = old_;
    setrlimit(RLIMIT_FSIZE, &lim);
    std::signal(SIGXFSZ, reinterpret_cast<void (*)(int)>(oldHandler_));
}

QString BuiltProgramFolder() { return QStringLiteral(Z310_PROGRAM_DIR "/"); }

}  // namespace z310::test
