#pragma once

#include "storage/WineRecord.h"

#include <QMainWindow>

#include <array>

class AppContext;
class PictureBox;
class PictureButton;
class QLabel;
class QLineEdit;
class QPushButton;

// The wine card window: one card of the open catalogue at a time. The dialogs opened
// from it read and write its fields, state labels and photo directly.
class TfrmVini : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmVini(AppContext& context, QWidget* parent = nullptr);

    // Puts a stored card on screen (fields and attachment labels; not the photo or position).
    void ShowCard(const WineRecord& record);
    // Empties the card for a new one: fields, attachment labels, position, placeholder photo.
    void ClearCard();
    // Builds the record of the card on screen.
    WineRecord CollectCard() const;

    // The control that mirrors stored field `field` (a txt field or an attachment label).
    QString controlText(Field field) const;
    void setControlText(Field field, const QString& text);

    // The card's photo; the placeholder is imgBianco's picture.
    QImage photo() const;
    void setPhoto(const QImage& photo);
    QImage placeholder() const;

    AppContext& context() const { return context_; }

    // The 26 fields, in stored order (txtNome .. txtNote).
    std::array<QLineEdit*, 26> fields{};
    QLineEdit *txtNome{}, *txtProduttore{}, *txtDesignazione{}, *txtNazione{}, *txtRegione{}, *txtZona{},
        *txtCantina{}, *txtAnnata{}, *txtInvecchiamento{}, *txtMaturazione{}, *txtColore{}, *txtProfumo{},
        *txtGusto{}, *txtRetrogusto{}, *txtGrado{}, *txtAcidita{}, *txtSapidita{}, *txtAccostamenti{},
        *txtAstringenza{}, *txtTemperatura{}, *txtFornitore{}, *txtTel{}, *txtPrezzo{}, *txtConservazione{},
        *txtConsumo{}, *txtNote{};

    // State labels: lblFile (hidden), lblNome (title bar), lblPosizione (navigation box),
    // the six hidden attachment labels.
    QLabel *lblFile{}, *lblNome{}, *lblPosizione{};
    QLabel *lblFile01{}, *lblFile02{}, *lblFile03{}, *lblDesc01{}, *lblDesc02{}, *lblDesc03{};
    QLabel* panInfo{};

    PictureBox* imgFoto{};
    PictureBox* imgBianco{};

Q_SIGNALS:
    // The window is leaving: the start window is to be shown (this one then hides).
    void leaveToStart();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* attachmentLabel(Field field) const;

    AppContext& context_;
};
