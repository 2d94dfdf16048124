#include "ui/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

QString MessageDisplayText(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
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
