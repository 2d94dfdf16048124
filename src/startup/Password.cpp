/*
 * The sign-in window has one password field. OK is enabled only while that field is not blank, and
 * Enter acts as OK under the same rule. A separate button asks the owner for the change-password
 * window. cmdOKClick checks the typed text through CheckPassword: a read failure or a wrong
 * password shows a message and keeps the window open, and a match emits signedIn. storedValue_
 * keeps what the file held until clearEntry forgets it.
 */
#include "startup/Password.h"

#include "base/Log.h"
#include "startup/PasswordFile.h"
#include "startup/PasswordLook.h"
#include "ui/AppContext.h"
#include "ui/SvgPicture.h"
#include "ui/Widgets.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

const QString TfrmPassword::WrongPasswordMessage = QStringLiteral("Attenzione: password errata.");
const QString TfrmPassword::ReadErrorMessage
    = QStringLiteral("Attenzione: si è verificato un errore durante la procedura di lettura della password. "
                     "Si consiglia di reinstallare il software.");

TfrmPassword::TfrmPassword(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    setObjectName(QStringLiteral("frmPassword"));
    PasswordLook::SetUpWindow(this, QStringLiteral(" Enovarex 3.0 - Accesso"), 388, 405);

    imgLogo = new SvgPicture(QStringLiteral("imgLogo"), QStringLiteral(":/startup/logo.svg"), this);
    imgLogo->setGeometry(44, 14, 300, 140);

    lblRigo05 = new QLabel(QStringLiteral("Immetti la password e premi OK."), this);
    lblRigo05->setObjectName(QStringLiteral("lblRigo05"));
    lblRigo05->setFont(Verdana(11));
    lblRigo05->setGeometry(44, 172, 300, 24);

    txtPassword = PasswordLook::MakeField(this, QStringLiteral("txtPassword"), QRect(44, 206, 300, 34), &effPassword,
                                          QStringLiteral("effPassword"));
    txtPassword->installEventFilter(this);
    LabelField(lblRigo05, txtPassword);

    cmdOK = PasswordLook::MakeButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"), QRect(44, 272, 145, 32));
    // Starts disabled for the empty field; textChanged and key releases enable it through
    // updateOK.
    cmdOK->setEnabled(false);
    cmdEsci
        = PasswordLook::MakeButton(this, QStringLiteral("cmdEsci"), QStringLiteral("Esci"), QRect(199, 272, 145, 32));
    btnCambiaPassword = PasswordLook::MakeButton(this, QStringLiteral("btnCambiaPassword"),
                                                 QStringLiteral("Cambia password"), QRect(44, 322, 300, 32));

    connect(txtPassword, &QLineEdit::textChanged, this, &TfrmPassword::updateOK);
    // returnPressed fires even while OK is disabled, so the blank check is repeated here; Enter on
    // an empty field does nothing.
    connect(txtPassword, &QLineEdit::returnPressed, this, [this] {
        if (!PasswordLook::IsBlank(txtPassword->text()))
            cmdOKClick();
    });
    connect(cmdOK, &QPushButton::clicked, this, &TfrmPassword::cmdOKClick);
    connect(cmdEsci, &QPushButton::clicked, this, &QWidget::close);
    connect(btnCambiaPassword, &QPushButton::clicked, this, &TfrmPassword::changePasswordRequested);
    CentreWindow(*this, nullptr);
}

void TfrmPassword::updateOK()
{
    cmdOK->setEnabled(!PasswordLook::IsBlank(txtPassword->text()));
}

bool TfrmPassword::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtPassword && event->type() == QEvent::KeyRelease)
        updateOK();
    return QWidget::eventFilter(watched, event);
}

void TfrmPassword::clearEntry()
{
    txtPassword->clear();
    forgetStoredValue();
}

void TfrmPassword::focusEntry()
{
    txtPassword->setFocus();
}

void TfrmPassword::cmdOKClick()
{
    QString valueRead;
    // valueRead is set only once the file was read, so a read failure leaves storedValue_ empty
    // and a wrong password leaves it holding the file's value.
    const Result<bool> match = CheckPassword(context_.programFolder(), txtPassword->text(), &valueRead);
    storedValue_ = valueRead;
    if (!match) {
        // The window's message stands for the failure; the system's words go to the log.
        LogFailure("lettura della password", match.status());
        context_.message(this, ReadErrorMessage, MsgKind::Plain);
        return;
    }
    if (!match.value()) {
        // On a wrong password only the field is cleared; storedValue_ keeps the value just read.
        context_.message(this, WrongPasswordMessage, MsgKind::Plain);
        txtPassword->clear();
        txtPassword->setFocus();
        return;
    }
    Q_EMIT signedIn();
}

void TfrmPassword::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only shows requested by the program move the cursor; a spontaneous show from the window
    // system leaves focus where it was.
    if (!event->spontaneous())
        txtPassword->setFocus();
}

void TfrmPassword::closeEvent(QCloseEvent* event)
{
    // Every close that reaches this handler is accepted and reported, Esci included.
    event->accept();
    Q_EMIT exitRequested();
}
