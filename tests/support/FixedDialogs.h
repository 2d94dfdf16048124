#pragma once

// The fixed dialogs of the program, each made over a card window, as a table of test rows:
// the tests of what every one of them must hold to share it.
#include "editor/AllegaCartella.h"
#include "editor/Vini.h"
#include "editor/WebCam.h"
#include "help/Guida.h"
#include "help/Info.h"
#include "help/Splash.h"
#include "output/AnteprimaVini.h"
#include "output/ExpVini.h"
#include "output/StampaVini.h"
#include "search/TrovaVini.h"

#include <QTest>
#include <functional>
#include <memory>

using MakeDialog = std::function<std::unique_ptr<QDialog>(AppContext&, TfrmVini&)>;
Q_DECLARE_METATYPE(MakeDialog)

template <typename Dialog> MakeDialog MakeOverCard()
{
    return [](AppContext& context, TfrmVini& vini) { return std::make_unique<Dialog>(context, vini); };
}

// A "makeDialog" column and a row for each fixed dialog.
inline void AddFixedDialogRows()
{
    QTest::addColumn<MakeDialog>("makeDialog");
    QTest::newRow("attachments") << MakeOverCard<TfrmAllegaCartella>();
    QTest::newRow("webcam") << MakeOverCard<TfrmWebCam>();
    QTest::newRow("export") << MakeOverCard<TfrmExpVini>();
    QTest::newRow("search") << MakeOverCard<TfrmTrovaVini>();
    QTest::newRow("print") << MakeOverCard<TfrmStampaVini>();
    QTest::newRow("preview") << MakeOverCard<TfrmAnteprimaVini>();
    QTest::newRow("help") << MakeDialog([](AppContext& c, TfrmVini& v) { return std::make_unique<TfrmGuida>(c, &v); });
    QTest::newRow("information") << MakeDialog(
        [](AppContext& c, TfrmVini& v) { return std::make_unique<TfrmInfo>(c, &v); });
    QTest::newRow("splash") << MakeDialog(
        [](AppContext& c, TfrmVini& v) { return std::make_unique<TfrmSplash>(c, &v); });
}
