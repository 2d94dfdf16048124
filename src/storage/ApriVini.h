#pragma once

#include <QWidget>
#include <functional>

class AppContext;
class PictureButton;
class QLabel;
class QListWidget;
class SvgPicture;

// Lists the catalogue files of the program folder; opens or deletes the selected one, or
// imports cards into it from a CSV file.
class TfrmApriVini : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmApriVini(AppContext& context, QWidget* parent = nullptr);

    static const QString EmptyListMessage;
    static const QString SelectToOpenMessage;
    static const QString SelectToDeleteMessage;
    static const QString ConfirmDeleteMessage;
    static const QString DeletedMessage;
    static const QString NotDeletedMessage;
    static const QString SelectToImportMessage;
    static const QString SelectForCellarMessage;

    // Where closing the window leads: nowhere before it is first shown.
    enum class Leaving {
        Nowhere,
        ToStart,
        ToCard,
    };
    Leaving leavingTo() const { return leaving_; }

    void btnApriClick();
    void btnEliminaClick();
    // Adds the cards of a CSV file to the selected catalogue, after a preview.
    void btnImportaClick();
    // Opens the cellar overview of the selected catalogue, through `openCellar`.
    void btnCantinaClick();
    // The cellar overview of a catalogue: its full path and its name. Wired in by the program.
    std::function<void(const QString& path, const QString& name)> openCellar;
    // Fills the list from the program folder, with nothing selected.
    void RebuildList();

Q_SIGNALS:
    // Closing towards the start window.
    void leaveToStart();
    // Closing towards the card window: the catalogue's full path and its name.
    void handOver(const QString& path, const QString& name);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The widgets, each named as its member.
    QListWidget* lstFiles {};
    QLabel* lblCreati {};
    PictureButton *btnApri {}, *btnElimina {}, *btnImporta {}, *btnCantina {}, *btnAnnulla {}, *imgGuida {};
    SvgPicture* icoIstruzioni {};

    QString selectedEntry() const;

    AppContext& context_;
    Leaving leaving_ = Leaving::Nowhere;
};
