// Builds Guida.pdf from the HTML source of the manual: the SVG diagrams of the manual, the
// program's windows grabbed as they look in this build over a sample catalogue, and the
// text of the help topics, so that the manual, the windows and the help never disagree.

#include "BuildSettings.h"
#include "Figures.h"
#include "GrabContext.h"
#include "SampleFolder.h"
#include "WindowFigures.h"
#include "help/HelpTopics.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace
{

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

// The image files the manual's text shows, in order.
QStringList ImageSources(const QString& html)
{
    QStringList sources;
    static const QRegularExpression img(QStringLiteral(R"re(<img\s[^>]*src="([^"]+)")re"));
    for (auto it = img.globalMatch(html); it.hasNext();)
        sources << it.next().captured(1);
    return sources;
}

bool Fail(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return false;
}

// Every picture the text shows is a grab or a file of the image folders.
bool AllImagesFound(const QStringList& sources, const QHash<QString, QImage>& grabs, const QStringList& folders)
{
    bool ok = true;
    for (const QString& file : sources) {
        const bool inFolder
            = std::any_of(folders.begin(), folders.end(), [&](const QString& f) { return QDir(f).exists(file); });
        if (!grabs.contains(file) && !inFolder)
            ok = Fail(QStringLiteral("Immagine non trovata: ") + file);
    }
    return ok;
}

bool WriteFigures(const QHash<QString, QImage>& grabs, const QString& folder)
{
    if (!QDir().mkpath(folder))
        return Fail(QStringLiteral("impossibile creare ") + folder);
    // Pictures of an earlier build must not stand in for missing ones.
    QDir old(folder, QStringLiteral("*.png"));
    for (const QString& file : old.entryList(QDir::Files))
        old.remove(file);
    for (auto it = grabs.cbegin(); it != grabs.cend(); ++it) {
        if (!it.value().save(QDir(folder).filePath(it.key()), "PNG"))
            return Fail(QStringLiteral("impossibile scrivere ") + QDir(folder).filePath(it.key()));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    // Options: where to leave the grabs as PNG files, and the sample folder to keep.
    const auto option = [&args](const QString& name) {
        const qsizetype at = args.indexOf(name);
        if (at < 0 || at + 1 >= args.size())
            return QString();
        const QString value = args.at(at + 1);
        args.remove(at, 2);
        return value;
    };
    const QString figureFolder = option(QStringLiteral("--figure"));
    const QString keptSample = option(QStringLiteral("--campione"));
    if (args.size() < 3) {
        std::fprintf(stderr,
                     "uso: %s sorgente.html Guida.pdf [--figure cartella] [--campione cartella] "
                     "[cartella-immagini...]\n",
                     argv[0]);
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

    // The windows are shown on a sample catalogue made for the purpose.
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/Enovarex-XXXXXX"));
    const QString sampleFolder
        = QDir::cleanPath(keptSample.isEmpty() ? temporary.path() : keptSample) + QLatin1Char('/');
    if (!temporary.isValid() || !QDir().mkpath(sampleFolder)) {
        std::fprintf(stderr, "impossibile creare la cartella di esempio %s\n", qPrintable(sampleFolder));
        return 1;
    }
    // The file to import is shown with its path: a folder of a neutral name, not the random
    // temporary one of the machine that builds the manual.
    const SampleFolder sample(sampleFolder, QDir::tempPath() + QStringLiteral("/Documenti/"));
    if (QString error; !sample.write(error)) {
        std::fprintf(stderr, "impossibile preparare il catalogo di esempio: %s\n", qPrintable(error));
        return 1;
    }
    GrabContext context(sampleFolder);
    FigureBook book;
    GrabWindows(context, sample, book);
    // A manual with a blank or wrong picture of a window is not delivered.
    if (!book.problems.isEmpty()) {
        for (const QString& problem : std::as_const(book.problems))
            std::fprintf(stderr, "Figura non valida: %s\n", qPrintable(problem));
        return 1;
    }
    const QStringList folders = args.mid(3);
    if (!AllImagesFound(ImageSources(html), book.images(), folders))
        return 1;
    if (!figureFolder.isEmpty() && !WriteFigures(book.images(), figureFolder))
        return 1;

    ManualDocument document(folders, book.images());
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
