#include "editor/Vini.h"

#include "ui/AppContext.h"
#include "ui/Widgets.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

const char* const kFieldNames[26] = {
    "txtNome",    "txtProduttore",  "txtDesignazione", "txtNazione",      "txtRegione",     "txtZona",
    "txtCantina", "txtAnnata",      "txtInvecchiamento", "txtMaturazione", "txtColore",      "txtProfumo",
    "txtGusto",   "txtRetrogusto",  "txtGrado",        "txtAcidita",      "txtSapidita",    "txtAccostamenti",
    "txtAstringenza", "txtTemperatura", "txtFornitore", "txtTel",         "txtPrezzo",      "txtConservazione",
    "txtConsumo", "txtNote",
};

} // namespace

// Minimal window: the full layout comes with the card window's own work.
TfrmVini::TfrmVini(AppContext& context, QWidget* parent)
    : QMainWindow(parent)
    , context_(context)
{
    setObjectName(QStringLiteral("frmVini"));
    setWindowTitle(QStringLiteral(" Enovarex 3.0 - Enovarex"));
    auto* central = new QWidget(this);
    setCentralWidget(central);
    for (int i = 0; i < 26; ++i) {
        auto* edit = new QLineEdit(central);
        edit->setObjectName(QString::fromLatin1(kFieldNames[i]));
        edit->setMaxLength(fieldWidth(fieldAt(i)));
        fields[static_cast<size_t>(i)] = edit;
    }
    QLineEdit** named[26] = {&txtNome,       &txtProduttore,  &txtDesignazione,  &txtNazione,   &txtRegione,
                             &txtZona,       &txtCantina,     &txtAnnata,        &txtInvecchiamento,
                             &txtMaturazione, &txtColore,     &txtProfumo,       &txtGusto,     &txtRetrogusto,
                             &txtGrado,      &txtAcidita,     &txtSapidita,      &txtAccostamenti,
                             &txtAstringenza, &txtTemperatura, &txtFornitore,    &txtTel,       &txtPrezzo,
                             &txtConservazione, &txtConsumo,  &txtNote};
    for (int i = 0; i < 26; ++i)
        *named[i] = fields[static_cast<size_t>(i)];

    auto makeLabel = [central](const char* name, bool visible) {
        auto* label = new QLabel(central);
        label->setObjectName(QString::fromLatin1(name));
        label->setVisible(visible);
        return label;
    };
    lblFile = makeLabel("lblFile", false);
    lblNome = makeLabel("lblNome", true);
    lblPosizione = makeLabel("lblPosizione", true);
    lblFile01 = makeLabel("lblFile01", false);
    lblFile02 = makeLabel("lblFile02", false);
    lblFile03 = makeLabel("lblFile03", false);
    lblDesc01 = makeLabel("lblDesc01", false);
    lblDesc02 = makeLabel("lblDesc02", false);
    lblDesc03 = makeLabel("lblDesc03", false);
    panInfo = makeLabel("panInfo", true);
    imgFoto = new PictureBox(QStringLiteral("imgFoto"), central);
    imgFoto->resize(307, 409);
    imgBianco = new PictureBox(QStringLiteral("imgBianco"), central);
    imgBianco->resize(307, 409);
    imgBianco->hide();
}

QLabel* TfrmVini::attachmentLabel(Field field) const
{
    switch (field) {
    case Field::File01: return lblFile01;
    case Field::File02: return lblFile02;
    case Field::File03: return lblFile03;
    case Field::Desc01: return lblDesc01;
    case Field::Desc02: return lblDesc02;
    case Field::Desc03: return lblDesc03;
    default: return nullptr;
    }
}

QString TfrmVini::controlText(Field field) const
{
    const int index = static_cast<int>(field);
    if (index < 26)
        return fields[static_cast<size_t>(index)]->text();
    return attachmentLabel(field)->text();
}

void TfrmVini::setControlText(Field field, const QString& text)
{
    const int index = static_cast<int>(field);
    if (index < 26)
        fields[static_cast<size_t>(index)]->setText(text);
    else
        attachmentLabel(field)->setText(text);
}

void TfrmVini::ShowCard(const WineRecord& record)
{
    for (int i = 0; i < FieldCount; ++i)
        setControlText(fieldAt(i), record.text(fieldAt(i)));
}

void TfrmVini::ClearCard()
{
    for (int i = 0; i < FieldCount; ++i)
        setControlText(fieldAt(i), QString());
    lblPosizione->clear();
    imgFoto->setImage(placeholder());
    txtNome->setFocus();
}

WineRecord TfrmVini::CollectCard() const
{
    WineRecord record;
    for (int i = 0; i < FieldCount; ++i)
        record.setText(fieldAt(i), controlText(fieldAt(i)));
    return record;
}

QImage TfrmVini::photo() const { return imgFoto->image(); }
void TfrmVini::setPhoto(const QImage& photo) { imgFoto->setImage(photo); }
QImage TfrmVini::placeholder() const { return imgBianco->image(); }

void TfrmVini::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    ClearCard();
}

void TfrmVini::closeEvent(QCloseEvent* event)
{
    Q_EMIT leaveToStart();
    event->accept();
}
