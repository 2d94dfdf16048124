#pragma once

#include <QString>
#include <QUrl>

// The one routine that hands documents and links to the desktop. Windows reach it through
// their context's shellOpen, so tests can see what would have been opened.
class TMisc
{
public:
    // Hands `target` to the desktop; the outcome is not examined.
    static void Open(const QString& target);

    // What the desktop receives: one pair of enclosing double quotes stripped, local
    // paths as file URLs, everything else as a URL.
    static QUrl UrlFor(const QString& target);
};
