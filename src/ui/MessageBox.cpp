/*
 * Shows the program's modal message box, built on QMessageBox. ShowRealMessageBox turns CR/LF
 * pairs into single breaks and sets the icon, title and Italian buttons by kind. UseMessageText
 * then swaps the box's own label for a MessageText. MessageText lays the text out in its own
 * QTextDocument, with breaks allowed inside words, and paints it itself, keeping the selection as
 * two character offsets, anchor_ and position_. The answer is read from the button that was
 * clicked.
 */
#include "ui/MessageBox.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>

namespace
{

// The box's own label breaks lines only between words, so a long path was cut at the
// box's edge. This one also breaks a run without blanks wherever it must, and keeps the
// text as given: a screen reader reads it, and a copy takes it, character for character.
// Its own drawing means its own selection, by mouse, with Ctrl+C and a small menu.
class MessageText : public QLabel
{
public:
    MessageText(const QString& text, QWidget* parent)
        : QLabel(parent)
    {
        setObjectName(QStringLiteral("lblMessaggio"));
        setTextFormat(Qt::PlainText);
        setText(text);
        setWordWrap(true);
        // The label's own text handling stays off; this class does the selection, copying and menu
        // itself on document_.
        setTextInteractionFlags(Qt::NoTextInteraction);
        setFocusPolicy(Qt::ClickFocus);
        setCursor(Qt::IBeamCursor);
        // No margin, so the document's laid-out size is exactly the area that is painted and
        // hit-tested.
        document_.setDocumentMargin(0);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document_.setDefaultTextOption(option);
        document_.setDefaultFont(font());
        document_.setPlainText(text);
    }

    bool hasHeightForWidth() const override { return true; }
    // Lays the text out at the given width and rounds its height up.
    int heightForWidth(int width) const override { return qCeil(laidOut(width).size().height()); }
    QSize minimumSizeHint() const override
    {
        // As wide as the text up to a comfortable reading width, then it wraps.
        constexpr int kWidest = 440;
        // A text width of -1 lays the text out without wrapping, so idealWidth is the longest
        // line. A 600-pixel line gives 440; a 200-pixel one gives 200.
        const int width = qMin(qCeil(laidOut(-1).idealWidth()), kWidest);
        return { width, heightForWidth(width) };
    }
    QSize sizeHint() const override { return minimumSizeHint(); }

    QString selectedText() const
    {
        // Document positions are the text's characters, a line break counting as one.
        return text().mid(qMin(anchor_, position_), qAbs(position_ - anchor_));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        // Text is drawn in the colour of the label's foreground role, so a palette set on the
        // label reaches the document.
        context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
        if (anchor_ != position_) {
            QAbstractTextDocumentLayout::Selection selection;
            selection.cursor = QTextCursor(&document_);
            selection.cursor.setPosition(anchor_);
            selection.cursor.setPosition(position_, QTextCursor::KeepAnchor);
            selection.format.setBackground(palette().highlight());
            selection.format.setForeground(palette().highlightedText());
            context.selections.append(selection);
        }
        // Laid out at the current width first, so the drawing matches heightForWidth and hit
        // testing.
        laidOut(width()).documentLayout()->draw(&painter, context);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QLabel::mousePressEvent(event);
        // A press starts an empty selection at the character hit; a drag then moves only
        // position_.
        anchor_ = position_ = positionAt(event->position());
        update();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return QLabel::mouseMoveEvent(event);
        position_ = positionAt(event->position());
        update();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && anchor_ != position_
            && QGuiApplication::clipboard()->supportsSelection())
            QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
        QLabel::mouseReleaseEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Copy))
            copy();
        else if (event->matches(QKeySequence::SelectAll))
            selectAll();
        else
            QLabel::keyPressEvent(event); // Enter and Escape belong to the box
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu menu(this);
        QAction* copyAction = menu.addAction(QStringLiteral("Copia"), this, [this] { copy(); });
        // Copia is greyed out while nothing is selected.
        copyAction->setEnabled(anchor_ != position_);
        menu.addAction(QStringLiteral("Seleziona tutto"), this, [this] { selectAll(); });
        menu.exec(event->globalPos());
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange)
            document_.setDefaultFont(font());
        QLabel::changeEvent(event);
    }

private:
    QTextDocument& laidOut(int width) const
    {
        // Reflowed only when the width changes. document_ is mutable so that the const size hints
        // can lay it out.
        if (document_.textWidth() != width)
            document_.setTextWidth(width);
        return document_;
    }

    int positionAt(const QPointF& point) const
    {
        const int at = laidOut(width()).documentLayout()->hitTest(point, Qt::FuzzyHit);
        // A hit test that finds no position gives a negative value, which is taken as the start of
        // the text.
        return at < 0 ? 0 : at;
    }

    void copy() const
    {
        if (anchor_ != position_)
            QGuiApplication::clipboard()->setText(selectedText());
    }

    void selectAll()
    {
        anchor_ = 0;
        // Positions run from 0 to the text's length, so this covers every character.
        position_ = static_cast<int>(text().size());
        update();
    }

    mutable QTextDocument document_;
    int anchor_ = 0;
    int position_ = 0;
};

// Puts `text` in the place of the box's own label, which stays behind hidden (it still
// gives the box its text). A box laid out otherwise keeps its label.
void UseMessageText(QMessageBox& box, const QString& text)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* own = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    // The grid and the label must both be found, and the label must be in the grid; otherwise the
    // box is left as it is.
    const int index = grid && own ? grid->indexOf(own) : -1;
    if (index < 0)
        return;
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    // The new text takes over the label's exact cell and span.
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    grid->removeWidget(own);
    own->hide();
    // The box becomes the widget's parent, so the widget goes with the box.
    grid->addWidget(new MessageText(text, &box), row, column, rows, columns);
}

} // namespace

QString MessageDisplayText(const QString& text)
{
    QString out = text;
    // CR LF is replaced first, so it gives one break, not two: "a\r\n\r\nb" becomes "a\n\nb".
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

MsgAnswer ShowRealMessageBox(QWidget* parent, const QString& text, MsgKind kind)
{
    QMessageBox box(parent);
    const QString shown = MessageDisplayText(text);
    box.setText(shown);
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
        // Enter answers No unless the kind is ConfirmationDefaultYes.
        box.setDefaultButton(kind == MsgKind::ConfirmationDefaultYes ? yes : no);
        box.setEscapeButton(no);
        UseMessageText(box, shown);
        box.exec();
        // Any outcome other than the No button is read as Yes.
        return box.clickedButton() == no ? MsgAnswer::No : MsgAnswer::Yes;
    }
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* cancel = nullptr;
    // The plain box gets OK alone; every other kind that is not a confirmation also gets Annulla.
    if (kind != MsgKind::Plain)
        cancel = box.addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    // Without Annulla, Escape presses OK, so a plain box always answers Ok.
    box.setEscapeButton(cancel ? cancel : ok);
    UseMessageText(box, shown);
    box.exec();
    // Anything but OK, Annulla and Escape included, gives Cancel.
    return box.clickedButton() == ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
}
