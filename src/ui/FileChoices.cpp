/*
 * Asks through the context's save dialog for a JPEG path and loops until the user cancels, names a
 * file that does not exist, or gives any answer but No to replacing one. A name without an
 * extension gets ".jpg" before the check.
 */
#include "ui/FileChoices.h"

#include "ui/AppContext.h"

#include <QFileInfo>

QString OverwriteQuestion(const QString& fileName)
{
    return QStringLiteral("Il file \"%1\" esiste già.\r\n\r\nSi vuole sostituirlo?").arg(fileName);
}

QString ChooseJpegFile(AppContext& context, QWidget* parent)
{
    QString proposed = QStringLiteral("Foto.jpg");
    for (;;) {
        QString path = context.saveFileName(
            parent, QStringLiteral("Selezionare la cartella in cui si desidera salvare il file Jpeg."), proposed,
            QStringLiteral("File Jpeg (*.jpg)"));
        if (path.isEmpty())
            return {};
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".jpg");
        // Asked here, after the extension is added, so it covers the file actually written.
        if (!QFileInfo::exists(path)
            || context.message(parent, OverwriteQuestion(QFileInfo(path).fileName()), MsgKind::Confirmation)
                != MsgAnswer::No)
            return path;
        // After No, the dialog reopens on the name just refused, extension included.
        proposed = path;
    }
}
