#include "base/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPluginLoader>
#include <QThread>

namespace
{

QMutex loadMutex;
QHash<QString, QPluginLoader*> loadedModules; // by path; only the ones that loaded

// Modules are unloaded with the application, before the libraries' own clean-up, so an
// engine never outlives the data it holds.
void UnloadModules()
{
    QMutexLocker lock(&loadMutex);
    for (QPluginLoader* loader : std::as_const(loadedModules)) {
        loader->unload();
        delete loader;
    }
    loadedModules.clear();
}

} // namespace

QString ModulePath(const QString& name, const QString& folder)
{
#if defined(Q_OS_WIN)
    const QString file = name + QStringLiteral(".dll");
#else
    const QString file = name + QStringLiteral(".so");
#endif
    return QDir(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder).absoluteFilePath(file);
}

Result<QObject*> LoadModule(const QString& name, const QString& folder)
{
    const QString path = ModulePath(name, folder);
    QMutexLocker lock(&loadMutex);
    if (QPluginLoader* loaded = loadedModules.value(path))
        return loaded->instance();
    if (!QFileInfo::exists(path))
        return Failure { QStringLiteral("File non trovato: ") + QDir::toNativeSeparators(path) };
    auto* loader = new QPluginLoader(path);
    QObject* instance = loader->instance();
    if (!instance) {
        // A loader that failed once never tries again: the next use starts afresh.
        const QString error = loader->errorString();
        delete loader;
        return Failure { error };
    }
    if (loadedModules.isEmpty())
        qAddPostRoutine(UnloadModules);
    loadedModules.insert(path, loader);
    // The module's object may be made on a worker thread; it belongs with the application.
    if (QCoreApplication::instance() && instance->thread() != QCoreApplication::instance()->thread()
        && instance->thread() == QThread::currentThread())
        instance->moveToThread(QCoreApplication::instance()->thread());
    return instance;
}
