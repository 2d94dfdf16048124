#include "ui/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

QString MessageDisplayText(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    // Only long runs get break places: ordinary words and short names stay as they are.
    constexpr int kLongRun = 40;
    const QChar breakHere(0x200B); // zero width space
    QString wrapped;
    wrapped.reserve(out.size());
    for (qsizetype start = 0; start < out.size();) {
        qsizetype end = start;
        while (end < out.size() && !out[end].isSpace())
            ++end;
        const QStringView word = QStringView(out).sliced(start, end - start);
        if (word.size() <= kLongRun) {
            wrapped.append(word);
        } else {
            for (qsizetype k = 0; k < word.size(); ++k) {
                const QChar c = word[k];
                wrapped.append(c);
                const bool separator = c == u'/' || c == u'\\' || c == u'_' || c == u'-' || c == u'.';
                if (k + 1 < word.size() && (separator || (k + 1) % kLongRun == 0))
                    wrapped.append(breakHere);
            }
        }
        while (end < out.size() && out[end].isSpace())
            wrapped.append(out[end++]);
        start = end;
    }
    return wrapped;
}

MsgAnswer ShowRealMessageBox(QWidget* parent, const QString& text, MsgKind kind)
{
    QMessageBox box(parent);
    box.setText(MessageDisplayText(text));
    QString title;
    switch (kind) {
    case MsgKind::Warning:
        box.setIcon(QMessageBox::Warning);
        title = QStringLiteral("Attenzione");
        break;
    case MsgKind::Error:
        box.setIcon(QMessageBox::Critical);
        title = QStringLiteral("Errore");
        break;
    case MsgKind::Information:
        box.setIcon(QMessageBox::Information);
        title = QStringLiteral("Informazione");
        break;
    case MsgKind::Confirmation:
    case MsgKind::ConfirmationDefaultYes:
        box.setIcon(QMessageBox::Question);
        title = QStringLiteral("Conferma");
        break;
    case MsgKind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        title = QStringLiteral("Enovarex 3.0");
        break;
    }
    box.setWindowTitle(QLatin1Char(' ') + title);
    if (IsConfirmation(kind)) {
        QPushButton* yes = box.addButton(QStringLiteral("Sì"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
        box.setDefaultButton(kind == MsgKind::ConfirmationDefaultYes ? yes : no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == no ? MsgAnswer::No : MsgAnswer::Yes;
    }
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* cancel = nullptr;
    if (kind != MsgKind::Plain)
        cancel = box.addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel ? cancel : ok);
    box.exec();
    return box.clickedButton() == ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
}
