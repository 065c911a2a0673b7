#include "base/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace z310 {

namespace {
QString& Override() {
    static QString folder;
    return folder;
}

QString WithSeparator(QString folder) {
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}
}  // namespace

QString ExeFolder() {
    if (!Override().isEmpty()) return Override();
    QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (exe.isEmpty() && QCoreApplication::instance())
        exe = QCoreApplication::applicationFilePath();
    return WithSeparator(QFileInfo(exe).absolutePath());
}

void SetProgramFolder(const QString& folder) {
    Override() = folder.isEmpty() ? QString() : WithSeparator(QDir(folder).absolutePath());
}

namespace {
bool FileHolds(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (file.size() != data.size() || !file.open(QIODevice::ReadOnly)) return false;
    return file.readAll() == data;
}
}  // namespace

bool SaveFileAtomically(const QString& path, const QByteArray& data) {
    if (FileHolds(path, data)) return true;
    // Plain system calls: every short write, failed sync or close must be seen, or a
    // truncated file would replace a good one.
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = true;
    for (qsizetype done = 0; ok && done < data.size();) {
        const ssize_t n =
            ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += n;
    }
    ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok) ::unlink(temp.constData());
    return ok;
}

}  // namespace z310
