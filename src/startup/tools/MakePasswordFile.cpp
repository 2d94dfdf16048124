// Writes the initial password file: make_password_file <output file> <password>.
#include "startup/PasswordFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exit code 2 marks a wrong command line and 1 a failed hash or write.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make_password_file <output file> <password>\n");
        return 2;
    }
    const QFileInfo output(args[1]);
    const QString folder = QDir::toNativeSeparators(output.absolutePath()) + QDir::separator();
    // WritePasswordValue takes only a folder, so the name must already be the one it writes to.
    if (output.fileName() != PasswordFileName) {
        std::fprintf(stderr, "the output file must be named %s\n", qPrintable(PasswordFileName));
        return 2;
    }
    QDir().mkpath(folder);
    QFile::remove(output.absoluteFilePath()); // a fresh file, not a merge with an old one
    const Result<QString> value = StoredValueFor(args[2]);
    // A hash failure passes its status on, so one message reports either kind of failure.
    const Status written = value ? WritePasswordValue(folder, value.value()) : value.status();
    if (!written) {
        std::fprintf(stderr, "make_password_file: %s\n", qPrintable(written.error()));
        return 1;
    }
    return 0;
}
