/*
 * Turns a target into a URL: one pair of enclosing quotes is removed and absolute local paths
 * become file URLs. The URL is then handed to the desktop.
 */
#include "startup/OpenURL.h"

#include <QDesktopServices>
#include <QDir>

QUrl TMisc::UrlFor(const QString& target)
{
    QString text = target;
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    if (QDir::isAbsolutePath(text) && !text.contains(QStringLiteral("://")))
        return QUrl::fromLocalFile(text);
    return QUrl(text);
}

void TMisc::Open(const QString& target)
{
    QDesktopServices::openUrl(UrlFor(target));
}
