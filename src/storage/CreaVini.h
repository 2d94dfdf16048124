#pragma once

#include <QWidget>

class AppContext;
class PictureButton;
class QLineEdit;
class SvgPicture;

// Asks for a name and creates an empty catalogue file in the program folder.
class TfrmCreaVini : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmCreaVini(AppContext& context, QWidget* parent = nullptr);

    static const QString EmptyNameMessage;
    static const QString NameInUseMessage;
    static const QString CreatedMessage;
    static const QString InvalidNameMessage;

    // The characters the name field drops when they are typed.
    static bool IsFilteredCharacter(QChar c);

    void btnApplicaClick();

Q_SIGNALS:
    // Closing by any means leads back to the start window.
    void leaveToStart();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widgets, each named as its member.
    QLineEdit* txtFile {};
    PictureButton *btnApplica {}, *btnAnnulla {}, *imgGuida {};
    SvgPicture* icoIstruzioni {};

    AppContext& context_;
};
