#pragma once

#include "storage/WineRecord.h"

#include <QMainWindow>
#include <array>
#include <climits>
#include <functional>

class AppContext;
class CardPhoto;
class GradientWidget;
class PictureBox;
class PictureButton;
class QLabel;
class QLineEdit;
class QPushButton;

// The wine card window: one card of the open catalogue at a time. The dialogs opened
// from it read and write its fields, state labels and photo directly.
class TfrmVini : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmVini(AppContext& context, QWidget* parent = nullptr);

    // Puts a stored card on screen (fields and attachment labels; not the photo or position).
    void ShowCard(const WineRecord& record);
    // The same, and the position label set to `position`.
    void ShowCard(const WineRecord& record, int position);
    // Empties the card for a new one: fields, attachment labels, position, placeholder photo.
    void ClearCard();
    // Builds the record of the card on screen.
    WineRecord CollectCard() const;
    // Shows the stored photo of the card named by lblNome and lblPosizione, or the
    // placeholder when it has none or it cannot be read.
    void LoadCardPhoto();

    // The control that mirrors stored field `field` (a txt field or an attachment label).
    QString controlText(Field field) const;
    void setControlText(Field field, const QString& text);

    // The card's photo at its full size; the placeholder is imgBianco's picture.
    QImage photo() const;
    void setPhoto(const QImage& photo);
    QImage placeholder() const;

    AppContext& context() const { return context_; }

    // The 26 fields, in stored order (txtNome .. txtNote).
    std::array<QLineEdit*, 26> fields {};
    QLineEdit *txtNome {}, *txtProduttore {}, *txtDesignazione {}, *txtNazione {}, *txtRegione {}, *txtZona {},
        *txtCantina {}, *txtAnnata {}, *txtInvecchiamento {}, *txtMaturazione {}, *txtColore {}, *txtProfumo {},
        *txtGusto {}, *txtRetrogusto {}, *txtGrado {}, *txtAcidita {}, *txtSapidita {}, *txtAccostamenti {},
        *txtAstringenza {}, *txtTemperatura {}, *txtFornitore {}, *txtTel {}, *txtPrezzo {}, *txtConservazione {},
        *txtConsumo {}, *txtNote {};

    // State labels: lblFile (hidden), lblNome (title bar), lblPosizione (navigation box),
    // the six hidden attachment labels.
    QLabel *lblFile {}, *lblNome {}, *lblPosizione {};
    QLabel *lblFile01 {}, *lblFile02 {}, *lblFile03 {}, *lblDesc01 {}, *lblDesc02 {}, *lblDesc03 {};
    QLabel* panInfo {};

    CardPhoto* imgFoto {};
    PictureBox* imgBianco {};

    // Never visible: Save parks the focus here so no field is being edited meanwhile.
    QPushButton* btnFocus {};

    PictureButton *cmdNuovo {}, *cmdDuplica {}, *cmdSalva {}, *cmdTrova {}, *cmdFile {}, *cmdAnteprima {},
        *cmdStampa {}, *cmdPrimo {}, *cmdIndietro {}, *cmdAvanti {}, *cmdUltimo {}, *cmdEsporta {}, *cmdSlideshow {},
        *cmdGuida {}, *cmdEsci {}, *btnCaricaFoto {}, *btnSalvaFoto {}, *btnWebcam {}, *btnZoomFoto {};

    // Texts of the messages this window shows.
    static const QString NameRequiredMessage;
    static const QString ProducerRequiredMessage;
    static const QString ChangesSavedMessage;
    static const QString CardInsertedMessage;
    static const QString DuplicateNewCardMessage;
    static const QString DuplicateDoneMessage;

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
    QLabel* attachmentLabel(Field field) const;
    void buildLayout();
    PictureButton* addButton(const char* name, const QString& picture, const QString& accessibleName,
                             const QString& hint, const QRect& geometry);
    GradientWidget* addBackground(const char* name, const QColor& top, const QColor& bottom, const QRect& geometry);
    QString cataloguePath() const;
    void showStoredCard(const WineRecord& record, int position);
    // What a navigation command's chooser answers besides a position, and what failed.
    static constexpr int StayHere = 0;
    static constexpr int NoCards = INT_MIN;
    static constexpr int MoveFailed = INT_MIN + 1;
    // Opens the catalogue, lets `choose` pick a position from the card count, reads that
    // card and closes the file, then shows the card; returns what `choose` picked.
    int moveTo(const std::function<int(int count)>& choose);
    void accessFailed();
    void clearHint();
    template <typename Dialog> void openDialog(bool setMemory);

    AppContext& context_;
    QWidget* panel_ {};
};
