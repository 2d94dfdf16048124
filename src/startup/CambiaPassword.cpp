/*
 * Lets the user replace the access password. OK is enabled only while none of the three fields is
 * blank. cmdOKClick checks the old password against the file through CheckPassword, then requires
 * the new one to be typed twice, then writes StoredValueFor of it with WritePasswordValue; any
 * failure shows a message and stops. storedValue_ follows what was last read or written, and each
 * show requested by the program wipes it and the fields. Every close emits leaveToPassword.
 */
#include "startup/CambiaPassword.h"

#include "base/Log.h"
#include "startup/PasswordFile.h"
#include "startup/PasswordLook.h"
#include "storage/WineRecord.h"
#include "ui/AppContext.h"
#include "ui/SvgPicture.h"
#include "ui/Widgets.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

const QString TfrmCambiaPassword::WrongOldPasswordMessage = QStringLiteral("Attenzione: vecchia password errata.");
const QString TfrmCambiaPassword::NotConfirmedMessage
    = QStringLiteral("Attenzione: la nuova password non è stata confermata correttamente. "
                     "E' necessario reinserire entrambi i valori.");
const QString TfrmCambiaPassword::ChangedMessage = QStringLiteral("Modifica della password completata con successo.");
const QString TfrmCambiaPassword::ChangeErrorMessage
    = QStringLiteral("Attenzione: si è verificato un errore durante la procedura di modifica della password. "
                     "Si consiglia di reinstallare il software.");

TfrmCambiaPassword::TfrmCambiaPassword(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    setObjectName(QStringLiteral("frmCambiaPassword"));
    PasswordLook::SetUpWindow(this, QStringLiteral(" Cambia password"), 411, 418);

    imgLogo = new SvgPicture(QStringLiteral("imgLogo"), QStringLiteral(":/startup/logo.svg"), this);
    imgLogo->setGeometry(105, 10, 200, 94);

    auto makeLabel = [this](const char* name, const char* text, int y) {
        auto* label = new QLabel(QString::fromUtf8(text), this);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(Verdana(11));
        label->setGeometry(56, y, 300, 22);
        return label;
    };
    lblRigo05 = makeLabel("lblRigo05", "Vecchia password:", 114);
    lblRigo06 = makeLabel("lblRigo06", "Nuova password:", 184);
    lblRigo07 = makeLabel("lblRigo07", "Conferma nuova password:", 254);
    txtPasswordOld = PasswordLook::MakeField(this, QStringLiteral("txtPasswordOld"), QRect(56, 140, 300, 32),
                                             &effPasswordOld, QStringLiteral("effPasswordOld"));
    txtPasswordNew = PasswordLook::MakeField(this, QStringLiteral("txtPasswordNew"), QRect(56, 210, 300, 32),
                                             &effPasswordNew, QStringLiteral("effPasswordNew"));
    txtConferma = PasswordLook::MakeField(this, QStringLiteral("txtConferma"), QRect(56, 280, 300, 32), &effConferma,
                                          QStringLiteral("effConferma"));
    LabelField(lblRigo05, txtPasswordOld);
    LabelField(lblRigo06, txtPasswordNew);
    LabelField(lblRigo07, txtConferma);

    cmdOK = PasswordLook::MakeButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"), QRect(56, 350, 145, 32));
    // Starts disabled because all three fields start empty; updateOK enables it.
    cmdOK->setEnabled(false);
    cmdEsci
        = PasswordLook::MakeButton(this, QStringLiteral("cmdEsci"), QStringLiteral("Chiudi"), QRect(211, 350, 145, 32));

    // Enter only walks the three fields; it never changes the password.
    InstallEnterChain({ txtPasswordOld, txtPasswordNew, txtConferma });
    // Each field reports text changes and also passes its key releases to eventFilter; either way
    // updateOK recomputes the OK state.
    for (QLineEdit* field : { txtPasswordOld, txtPasswordNew, txtConferma }) {
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, &TfrmCambiaPassword::updateOK);
    }
    connect(cmdOK, &QPushButton::clicked, this, &TfrmCambiaPassword::cmdOKClick);
    connect(cmdEsci, &QPushButton::clicked, this, &QWidget::close);
    CentreWindow(*this, nullptr);
}

void TfrmCambiaPassword::updateOK()
{
    // All three fields must be non-blank, so clearing any one of them disables OK again.
    cmdOK->setEnabled(!PasswordLook::IsBlank(txtPasswordOld->text()) && !PasswordLook::IsBlank(txtPasswordNew->text())
                      && !PasswordLook::IsBlank(txtConferma->text()));
}

bool TfrmCambiaPassword::eventFilter(QObject* watched, QEvent* event)
{
    // Only key releases in the three password fields trigger a recount; the event is then passed
    // on, never swallowed.
    if (event->type() == QEvent::KeyRelease
        && (watched == txtPasswordOld || watched == txtPasswordNew || watched == txtConferma))
        updateOK();
    return QWidget::eventFilter(watched, event);
}

void TfrmCambiaPassword::cmdOKClick()
{
    QString valueRead;
    // CheckPassword fills valueRead only after the file was read. On a read failure storedValue_
    // becomes empty; on a wrong password it holds the file's current value.
    const Result<bool> match = CheckPassword(context_.programFolder(), txtPasswordOld->text(), &valueRead);
    storedValue_ = valueRead;
    if (!match) {
        // The window's message stands for the failure; the system's words go to the log.
        LogFailure("lettura della password", match.status());
        context_.message(this, ChangeErrorMessage, MsgKind::Plain);
        return;
    }
    if (!match.value()) {
        context_.message(this, WrongOldPasswordMessage, MsgKind::Plain);
        txtPasswordOld->clear();
        txtPasswordOld->setFocus();
        return;
    }
    // Here small and capital letters count: the user must type the same thing twice.
    if (TrimBlanks(txtPasswordNew->text()) != TrimBlanks(txtConferma->text())) {
        context_.message(this, NotConfirmedMessage, MsgKind::Plain);
        txtPasswordNew->clear();
        txtConferma->clear();
        txtPasswordNew->setFocus();
        return;
    }
    // The new password is hashed in its normalised form, so the confirmation above is stricter
    // than the sign-in check: 'vino' and 'VINO' fail confirmation, yet either would sign in once
    // stored.
    const Result<QString> value = StoredValueFor(txtPasswordNew->text());
    if (value)
        storedValue_ = value.value();
    // If hashing fails the file is never written, because of the short-circuit. Otherwise
    // WritePasswordValue receives the trimmed hex string.
    if (!value || !WritePasswordValue(context_.programFolder(), TrimBlanks(storedValue_))) {
        // Nothing changed: the file keeps the old value, and so does the window.
        storedValue_ = valueRead;
        context_.message(this, ChangeErrorMessage, MsgKind::Plain);
        return;
    }
    context_.message(this, ChangedMessage, MsgKind::Plain);
    // close() goes through closeEvent, which emits leaveToPassword, so a successful change and
    // Chiudi leave by the same signal.
    close();
}

void TfrmCambiaPassword::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show from the window system keeps what was typed. A show requested by the
    // program starts clean, with the cursor in the old-password field.
    if (event->spontaneous())
        return;
    txtPasswordOld->clear();
    txtPasswordNew->clear();
    txtConferma->clear();
    storedValue_.clear();
    txtPasswordOld->setFocus();
}

void TfrmCambiaPassword::closeEvent(QCloseEvent* event)
{
    // Every close that reaches this handler is accepted and reported, whatever started it.
    event->accept();
    Q_EMIT leaveToPassword();
}
