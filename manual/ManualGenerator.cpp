// Builds Guida.pdf from the HTML source of the manual: the SVG figures of the manual, pictures
// of the help, information and splash dialogs grabbed as they look in this build, and the
// text of the help topics, so that the manual and the help never disagree.

#include "BuildSettings.h"
#include "help/Guida.h"
#include "help/HelpTopics.h"
#include "help/Info.h"
#include "ui/AppContext.h"
#include "ui/CameraSource.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace
{

QImage Grab(QDialog& dialog)
{
    dialog.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QImage image = dialog.grab().toImage();
    dialog.hide();
    return image;
}

// Pictures of the dialogs; a dialog that cannot be drawn is left out, never stops the manual.
QHash<QString, QImage> GrabDialogs(AppContext& context)
{
    QHash<QString, QImage> pictures;
    {
        TfrmGuida help(context, nullptr);
        const HelpTopicText topic = HelpTopicContent(HelpTopic::Start);
        help.lblTitolo->setText(topic.title);
        help.setHelpText(JoinHelpParagraphs(topic.paragraphs));
        pictures.insert(QStringLiteral("schermata-guida.png"), Grab(help));
    }
    {
        TfrmInfo info(context, nullptr);
        pictures.insert(QStringLiteral("schermata-info.png"), Grab(info));
    }
    {
        TfrmSplash splash(context, nullptr);
        pictures.insert(QStringLiteral("schermata-splash.png"), Grab(splash));
    }
    return pictures;
}

QString Escape(const QString& text)
{
    return text.toHtmlEscaped();
}

QString TopicHtml(HelpTopic topic)
{
    const HelpTopicText content = HelpTopicContent(topic);
    QString html = QStringLiteral("<h3>") + Escape(content.title) + QStringLiteral("</h3>");
    for (const QString& paragraph : content.paragraphs)
        html += QStringLiteral("<p class=\"guida\">") + Escape(paragraph) + QStringLiteral("</p>");
    return html;
}

// Resolves the <img> sources of the manual: SVG files of the image folders, rendered sharp,
// and the grabbed dialogs.
class ManualDocument : public QTextDocument
{
public:
    ManualDocument(QStringList folders, QHash<QString, QImage> grabs)
        : folders_(std::move(folders))
        , grabs_(std::move(grabs))
    {
    }

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::ImageResource)
            return QTextDocument::loadResource(type, name);
        const QString file = name.toString();
        if (grabs_.contains(file))
            return grabs_.value(file);
        for (const QString& folder : folders_) {
            const QString path = QDir(folder).filePath(file);
            if (!QFile::exists(path))
                continue;
            if (!path.endsWith(QLatin1String(".svg")))
                return QImage(path);
            QSvgRenderer renderer(path);
            if (!renderer.isValid())
                break;
            QImage image(renderer.defaultSize() * 3, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter);
            return image;
        }
        std::fprintf(stderr, "Immagine non trovata: %s\n", qPrintable(file));
        QImage missing(8, 8, QImage::Format_RGB32);
        missing.fill(Qt::white);
        return missing;
    }

private:
    QStringList folders_;
    QHash<QString, QImage> grabs_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "uso: %s sorgente.html Guida.pdf [cartella-immagini...]\n", argv[0]);
        return 2;
    }
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "impossibile leggere %s\n", qPrintable(args[1]));
        return 1;
    }
    QString html = QString::fromUtf8(source.readAll());
    html.replace(QStringLiteral("{{ARGOMENTO_AVVIO}}"), TopicHtml(HelpTopic::Start));
    html.replace(QStringLiteral("{{ARGOMENTO_CATALOGO}}"), TopicHtml(HelpTopic::Workspace));
    html.replace(QStringLiteral("{{ARGOMENTO_ESPORTAZIONE}}"), TopicHtml(HelpTopic::Export));
    html.replace(QStringLiteral("{{PASSWORD}}"), Escape(QString::fromUtf8(BuildSettings::InitialPassword)));
    html.replace(QStringLiteral("{{SITO}}"), Escape(QString::fromUtf8(BuildSettings::WebSite)));
    html.replace(QStringLiteral("{{EMAIL}}"), Escape(QString::fromUtf8(BuildSettings::SupportMail)));

    QuietAppContext context(QDir::tempPath() + QLatin1Char('/'));
    ManualDocument document(args.mid(3), GrabDialogs(context));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    document.setDefaultFont(font);
    document.setHtml(html);

    QPdfWriter writer(args[2]);
    writer.setTitle(QStringLiteral("Enovarex 3.0 - Guida all'utilizzo del software"));
    writer.setCreator(QStringLiteral("Enovarex 3.0"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(18, 16, 18, 16), QPageLayout::Millimeter);
    writer.setResolution(144);
    document.print(&writer);
    if (!QFile::exists(args[2]) || QFileInfo(args[2]).size() == 0) {
        std::fprintf(stderr, "impossibile scrivere %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
