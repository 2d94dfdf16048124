#pragma once

#include <QWidget>

class AppContext;
class FocusRectangle;
class QLabel;
class QLineEdit;
class QPushButton;
class SvgPicture;

// Replaces the access password; reached only from the sign-in window.
class TfrmCambiaPassword : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmCambiaPassword(AppContext& context, QWidget* parent = nullptr);

    static const QString WrongOldPasswordMessage;
    static const QString NotConfirmedMessage;
    static const QString ChangedMessage;
    static const QString ChangeErrorMessage;

    void cmdOKClick();
    // The stored form of the password last read or written; kept in the window, never in a
    // widget, where accessibility tools could read it.
    const QString& storedValue() const { return storedValue_; }

Q_SIGNALS:
    // Chiudi, a successful change or any other close(); the window manager's close requests are refused.
    void leaveToPassword();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateOK();

    SvgPicture* imgLogo {};
    QLabel *lblRigo05 {}, *lblRigo06 {}, *lblRigo07 {};
    QLineEdit *txtPasswordOld {}, *txtPasswordNew {}, *txtConferma {};
    FocusRectangle *effPasswordOld {}, *effPasswordNew {}, *effConferma {};
    QPushButton* cmdOK {};
    QPushButton* cmdEsci {};

    AppContext& context_;
    QString storedValue_;
};
