#pragma once

#include "editor/CardSheet.h"
#include "editor/CardState.h"
#include "storage/WineRecord.h"

#include <QMainWindow>
#include <array>
#include <functional>

class AppContext;
class CardPhoto;
class GradientWidget;
class PictureBox;
class PictureButton;
class QLabel;
class QLineEdit;
class QPushButton;

// The wine card window: one card of the open catalogue at a time. Its own dialogs
// (attachments, webcam, zoom, slideshow) are opened here; the dialogs of other areas
// (search, print, preview, export, label reading) are opened through `commands`, which
// the program wires in. All of them see the window as a CardSheet.
class TfrmVini : public QMainWindow, public CardSheet
{
    Q_OBJECT
public:
    explicit TfrmVini(AppContext& context, QWidget* parent = nullptr);

    // Commands of the card window carried out by other areas of the program; one left
    // empty does nothing.
    struct Commands {
        std::function<void()> find;
        std::function<void()> exportCards;
        std::function<void()> print;
        std::function<void()> preview;
        std::function<void()> readLabel;
        std::function<void()> cellar;
        std::function<void()> cellarOverview;
        // What the card window shows of the cellar of the card at a position; empty for none.
        std::function<QString(int position)> cellarCount;
    };
    Commands commands;

    // CardSheet.
    QWidget* dialogOwner() override { return this; }
    QString cataloguePath() const override;
    QString catalogueName() const override;
    int position() const override;
    QString controlText(Field field) const override;
    void setControlText(Field field, const QString& text) override;
    void ShowCard(const WineRecord& record, int position) override;
    void LoadCardPhoto() override;
    QImage photo() const override;
    QImage placeholder() const override;
    void setPhoto(const QImage& photo) override;

    // Puts a stored card's 32 fields on screen (not its photo or position).
    void ShowCard(const WineRecord& record);
    // Empties the card for a new one: fields, attachment labels, position, placeholder photo.
    void ClearCard();
    // Builds the record of the card on screen.
    WineRecord CollectCard() const;

    AppContext& context() const { return context_; }

    // The window keeps the catalogue and the card's position in a CardState, changed only
    // through these, which keep the title and the position box showing it.
    // Another catalogue: its file's full path and its name; the card on screen becomes a new one.
    void openCatalogue(const QString& path, const QString& name);
    // The card on screen is the stored card at `position` (from 1).
    void setPosition(int position);
    // The card on screen is a new one.
    void clearPosition();

    // Shows the cellar count of the card on screen again (after the cellar window changed it).
    void RefreshCellarCount();

    // Texts of the messages this window shows.
    static const QString NameRequiredMessage;
    static const QString ProducerRequiredMessage;
    static const QString ChangesSavedMessage;
    static const QString CardInsertedMessage;
    static const QString DuplicateNewCardMessage;
    static const QString DuplicateDoneMessage;
    // Save wrote the card but not its photo: the first line, then the photo file and the
    // system's reason, then what the user can do.
    static const QString ChangesSavedWithoutPhotoMessage;
    static const QString CardInsertedWithoutPhotoMessage;
    static const QString PhotoKeptMessage;
    // A copy of the photo could not be saved: the first line, then the file and the reason.
    static const QString PhotoCopyFailedMessage;

Q_SIGNALS:
    // The window is leaving: the start window is to be shown (this one then hides).
    void leaveToStart();

public Q_SLOTS:
    void cmdNuovoClick();
    void cmdDuplicaClick();
    void cmdSalvaClick();
    void cmdPrimoClick();
    void cmdIndietroClick();
    void cmdAvantiClick();
    void cmdUltimoClick();
    void btnCaricaFotoClick();
    void btnSalvaFotoClick();
    void btnZoomFotoClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widgets, each named as its member: tests and screen readers find them by name.
    // The 26 fields, in stored order (txtNome .. txtNote).
    std::array<QLineEdit*, TextFieldCount> fields {};
    QLineEdit *txtNome {}, *txtProduttore {}, *txtDesignazione {}, *txtNazione {}, *txtRegione {}, *txtZona {},
        *txtCantina {}, *txtAnnata {}, *txtInvecchiamento {}, *txtMaturazione {}, *txtColore {}, *txtProfumo {},
        *txtGusto {}, *txtRetrogusto {}, *txtGrado {}, *txtAcidita {}, *txtSapidita {}, *txtAccostamenti {},
        *txtAstringenza {}, *txtTemperatura {}, *txtFornitore {}, *txtTel {}, *txtPrezzo {}, *txtConservazione {},
        *txtConsumo {}, *txtNote {};

    // They show the state: the catalogue's name in the title bar, the position in the
    // navigation box.
    QLabel *lblNome {}, *lblPosizione {};
    QLabel* panInfo {};

    CardPhoto* imgFoto {};
    PictureBox* imgBianco {};

    // Never visible: Save parks the focus here so no field is being edited meanwhile.
    QPushButton* btnFocus {};

    PictureButton *cmdNuovo {}, *cmdDuplica {}, *cmdSalva {}, *cmdTrova {}, *cmdFile {}, *cmdAnteprima {},
        *cmdStampa {}, *cmdPrimo {}, *cmdIndietro {}, *cmdAvanti {}, *cmdUltimo {}, *cmdEsporta {}, *cmdSlideshow {},
        *cmdGuida {}, *cmdEsci {}, *btnCaricaFoto {}, *btnSalvaFoto {}, *btnWebcam {}, *btnZoomFoto {},
        *btnLeggiEtichetta {}, *btnCantina {}, *btnRiepilogoCantina {};
    // The bottles of the card on screen, shown only when it has some.
    QLabel* lblBottiglie {};

    // The window in parts: the backgrounds and bars, the command bar, the photo and its
    // commands, the fields; then what each command does.
    void buildBackgrounds();
    void buildCommandBar();
    void buildPhotoArea();
    void buildFields();
    void connectCommands();
    QLabel* addLabel(const char* name, bool visible);
    PictureButton* addButton(const char* name, const QString& picture, const QString& accessibleName,
                             const QString& hint, const QRect& geometry);
    GradientWidget* addBackground(const char* name, const QColor& top, const QColor& bottom, const QRect& geometry);

    // Reading a photo needs one to read: the command waits for a photo of the card's own.
    void updatePhotoCommands(bool ownPhoto);

    // Which card a navigation command goes to, given the card count.
    struct Target {
        enum Kind { Card, StayHere, NoCards } kind;
        int position = 0;
    };
    // What came of it.
    enum class Move { Shown, StayedHere, NoCards, Failed };
    // Opens the catalogue, lets `choose` pick the target from the card count, reads that
    // card and closes the file, then shows the card; a failure is reported here.
    Move moveTo(const std::function<Target(int count)>& choose);
    void accessFailed();
    void clearHint();

    AppContext& context_;
    CardState state_;
    QWidget* panel_ {};
};
