#pragma once

#include <QString>
#include <QUrl>

class AppContext;

// The one routine that hands documents and links to the desktop.
class TMisc
{
public:
    // Hands `target` to the shell of `context`; the outcome is not examined.
    static void Open(AppContext& context, const QString& target);

    // What the desktop receives: one pair of enclosing double quotes stripped, local
    // paths as file URLs, everything else as a URL.
    static QUrl UrlFor(const QString& target);
    static void OpenWithDesktop(const QString& target);
};
