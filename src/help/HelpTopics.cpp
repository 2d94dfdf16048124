/*
 * Holds the help text for each topic as ordered lists of paragraphs and turns a topic into its
 * title and paragraph list. The start topic shows all 23 overview paragraphs, the workspace topic
 * reuses a fixed slice of them followed by its own additions, and the export topic has its own
 * list. JoinHelpParagraphs turns a list into the single string the help dialog shows, and the last
 * two functions build the quoted manual path and the support mail link. Lists are rebuilt on every
 * call, so nothing is cached between dialogs.
 */
#include "help/HelpTopics.h"

#include "BuildSettings.h"

namespace
{

// The overview; the catalogue workspace topic opens with its paragraphs 5 to 19, word for word.
QStringList OverviewParagraphs()
{
    // Taken from the build settings as UTF-8 at every call and spliced into paragraph 21 between
    // quote marks, so the help always shows the password the program was built with.
    const QString password = QString::fromUtf8(BuildSettings::InitialPassword);
    return {
        // 1
        QStringLiteral("Enovarex 3.0 è un software che consente a sommelier, enologi e intenditori di vini di gestire, "
                       "anche su chiavetta USB, un archivio di tutte le bottiglie conservate nella propria cantina "
                       "vinicola. Le bottiglie possono essere suddivise in più cataloghi, ad esempio uno per i vini "
                       "rossi, uno per i bianchi e uno per gli spumanti; ogni scheda descrive un vino e può essere "
                       "accompagnata dalla foto della bottiglia o del bicchiere. Le schede si ritrovano in pochi "
                       "istanti, si aggiornano in qualsiasi momento e si stampano su carta."),
        // 2
        QStringLiteral("Il software consente di gestire un numero illimitato di database in cui archiviare tutti i "
                       "dati relativi ai vini della propria cantina. Ogni database è un catalogo di vini che può "
                       "contenere un numero qualsiasi di schede; la schermata di ricerca trova le schede che "
                       "contengono le parole indicate in uno o più campi, e l'elenco delle schede trovate può essere "
                       "stampato come riepilogo su carta."),
        // 3
        QStringLiteral("La schermata di partenza del software dà accesso a due ambienti di lavoro: Crea nuovo "
                       "catalogo, per creare un nuovo catalogo vini indicandone il nome, e Apri catalogo esistente, "
                       "per scegliere dall'elenco un catalogo già creato e lavorare sulle sue schede."),
        // 4
        QStringLiteral("Il fatto che tutti i file degli archivi sono posizionati nella cartella di installazione del "
                       "programma rende molto semplice la loro gestione: ogni catalogo è un file con estensione VIN "
                       "che si trova nella cartella del programma, accanto alla cartella delle foto e a quella dei "
                       "documenti allegati. Per eseguire una copia di sicurezza di tutti i dati è sufficiente copiare "
                       "l'intera cartella del programma su un disco esterno o su una chiavetta USB."),
        // 5
        QStringLiteral("L'app Enovarex mette a disposizione un ambiente di lavoro con una serie di campi di testo in "
                       "cui descrivere ogni vino, una scheda alla volta. Per creare un nuovo catalogo si sceglie Crea "
                       "nuovo catalogo nella schermata di partenza, si digita per esteso il nome del catalogo "
                       "nell'apposita casella e si conferma l'operazione."),
        // 6
        QStringLiteral("Quando si crea un nuovo Enovarex si genera un file di archivio nella cartella del programma "
                       "caratterizzato dall'estensione VIN. Ogni catalogo può contenere un numero qualsiasi di "
                       "schede, e a ciascuna scheda può essere associata la foto del vino. Si consiglia di scegliere "
                       "nomi descrittivi, che facciano riconoscere a colpo d'occhio il contenuto del catalogo, ad "
                       "esempio Vini rossi, Vini bianchi o Spumanti."),
        // 7
        QStringLiteral("Una volta indicato il nome del Enovarex nell'apposita casella di testo, l'utente dovrà "
                       "confermare l'operazione premendo il pulsante Applica e chiudi. Il catalogo viene creato e il "
                       "programma torna alla schermata di partenza; per lavorare sul nuovo catalogo si preme Apri "
                       "catalogo esistente, si seleziona il suo nome nell'elenco dei cataloghi e si preme il pulsante "
                       "Apri archivio."),
        // 8
        QStringLiteral("L'icona del cestino consente di eliminare il Enovarex selezionato. Prima di procedere il "
                       "programma chiede una conferma: un catalogo eliminato non può più essere recuperato, perciò è "
                       "bene pensarci con attenzione prima di rispondere Sì."),
        // 9
        QStringLiteral("I dati da indicare nella scheda riguardano il nome del vino, il produttore, la nazione, la "
                       "regione, la zona, la cantina, la designazione di vendita, l'annata, l'invecchiamento, la "
                       "maturazione, il colore, il profumo, il gusto, il retrogusto, il grado alcolico, l'acidità, la "
                       "sapidità, gli accostamenti gastronomici (ad esempio carni rosse e selvaggina per i vini "
                       "rossi, pesce e crostacei per i vini bianchi, salumi e antipasti per i rosati, pasticceria "
                       "secca per i vini dolci), l'astringenza, la temperatura di servizio, il fornitore con il suo "
                       "numero di telefono, il prezzo, il contenitore per la conservazione (ad esempio bottiglia, "
                       "magnum, damigiana o botte), il contenitore per il consumo (ad esempio calice, flûte, tulipano "
                       "o decanter) e infine le note."),
        // 10
        QStringLiteral("Il campo riservato alla designazione di vendita permette di annotare le possibili "
                       "denominazioni di origine e le indicazioni geografiche: DOCG (Denominazione di Origine "
                       "Controllata e Garantita), DOP (Denominazione di Origine Protetta), IGP (Indicazione "
                       "Geografica Protetta), IGT (Indicazione Geografica Tipica), vino da tavola e vino varietale."),
        // 11
        QStringLiteral("Il campo delle note potrebbe essere sfruttato anche per registrare qualsiasi informazione "
                       "aggiuntiva sul vino, ad esempio i vitigni impiegati, il vigneto di provenienza, le "
                       "particolarità dell'etichetta o la presenza di solfiti. Le parole scritte nelle note possono "
                       "poi essere usate come chiave di ricerca per ritrovare in un attimo le schede che le "
                       "contengono."),
        // 12
        QStringLiteral("In ogni scheda è possibile importare una foto in formato Jpeg o Bitmap della bottiglia o "
                       "bicchiere di vino. Basta fare clic sul pulsante Carica foto, sotto il riquadro della foto, e "
                       "scegliere il file di immagine sul proprio disco."),
        // 13
        QStringLiteral("La foto del vino in bottiglia o bicchiere può anche essere acquisita con la propria WebCam: "
                       "si fa clic sull'icona della webcam sotto il riquadro della foto, si preme Accendi webcam, si "
                       "inquadra la bottiglia e si preme Cattura foto; il pulsante Importa foto in scheda porta la "
                       "foto catturata nella scheda, dove viene conservata premendo Salva."),
        // 14
        QStringLiteral("La foto viene ridotta in scala automaticamente per adeguarsi alle dimensioni del riquadro di "
                       "anteprima. Per vederla a tutto schermo nelle sue dimensioni reali si fa clic sull'icona della "
                       "lente sotto la foto, e un clic sulla foto chiude la finestra; l'icona del dischetto permette "
                       "invece di salvarne una copia sul disco in formato Jpeg."),
        // 15
        QStringLiteral("Per compilare una nuova scheda del Enovarex, bisogna fare clic sul pulsante Nuovo, riempire i "
                       "campi (il nome del vino e il produttore sono obbligatori) e premere il pulsante Salva per "
                       "inserire la scheda in archivio. Il pulsante Duplica permette di partire da una scheda già "
                       "salvata: i suoi dati restano sullo schermo come nuova scheda, senza foto e senza allegati, che "
                       "si completa con le modifiche desiderate e si inserisce in archivio con Salva."),
        // 16
        QStringLiteral("La funzione Allega file consente di associare a ciascuna scheda del Enovarex tre file di "
                       "qualsiasi genere, ad esempio la scheda tecnica del produttore in PDF, il listino prezzi in un "
                       "foglio di calcolo o la scansione dell'etichetta, ognuno con una breve descrizione. I file "
                       "scelti vengono copiati nella cartella Documenti_Allegati del programma e si aprono con il "
                       "pulsante Apri; gli allegati vengono registrati nella scheda quando la si salva."),
        // 17
        QStringLiteral("Il pulsante Trova consente di effettuare una ricerca fra le schede del Enovarex indicando una "
                       "o più parole in uno o più campi contemporaneamente, ad esempio il produttore e l'annata. Le "
                       "schede trovate vengono elencate in ordine alfabetico, e con un doppio clic su una voce "
                       "dell'elenco i dati della scheda vengono richiamati nella schermata di lavoro."),
        // 18
        QStringLiteral("Il pulsante Slide Show mostra in sequenza ad intervalli di sei secondi e a schermo intero "
                       "tutte le foto delle bottiglie di vino presenti nel catalogo selezionato. Dopo l'ultima foto "
                       "la presentazione ricomincia dalla prima, e un clic in un punto qualsiasi dello schermo la "
                       "termina. Con più monitor, ad esempio in una vetrina, si possono mostrare ai clienti le "
                       "bottiglie disponibili, installando il programma su più PC oppure usandolo in una rete locale "
                       "(LAN) che condivide gli stessi cataloghi."),
        // 19
        QStringLiteral("In ogni momento è possibile visualizzare l'anteprima di stampa della scheda corrente del "
                       "Enovarex facendo clic sul pulsante Anteprima. Il pulsante Stampa stampa la scheda su un foglio "
                       "A4, mentre il pulsante di esportazione trasferisce tutte le schede del catalogo in un foglio "
                       "di lavoro in formato XLS, che si apre con Microsoft Excel e con gli altri programmi per "
                       "ufficio in grado di leggere questo formato."),
        // 20
        QStringLiteral("Il software può essere utilizzato anche in una rete locale se si ha necessità di condividere "
                       "gli archivi fra più postazioni di lavoro."),
        // 21
        QStringLiteral("L'accesso al programma è protetto da una password aggiornabile dall'utente che può essere "
                       "cambiata tutte le volte che si desidera. Al primo accesso occorre digitare la password "
                       "iniziale \"")
            + password
            + QStringLiteral("\", senza le virgolette. Per cambiarla si usa il pulsante Cambia password della "
                             "finestra di accesso, indicando la vecchia password e due volte la nuova."),
        // 22
        QStringLiteral("Enovarex 3.0 può essere utilizzato anche su chiavetta USB. Basta copiare l'intera cartella "
                       "del programma sulla chiavetta e avviarlo da lì, su qualsiasi computer, senza alcuna "
                       "installazione; la copia della cartella è anche il modo più rapido per fare una copia di "
                       "sicurezza di tutti i cataloghi, delle foto e degli allegati."),
        // 23
        QStringLiteral("Enovarex 3.0 è quindi lo strumento ideale per chi vuole costruirsi, a tempo di record, un "
                       "archivio fotografico digitale dei vini della propria cantina o della propria enoteca, con un "
                       "programma semplice da imparare e pronto all'uso in pochi minuti."),
    };
}

// Paragraphs of the export topic only, in the order shown: the XLS button, opening the grid and
// exporting, saving a separate copy, and finally the XLSX command.
QStringList ExportParagraphs()
{
    // The third paragraph relies on the file in the program folder being replaced at every export,
    // which is why it tells the user to save a copy under another name.
    return {
        QStringLiteral("Il pulsante Esporta archivio consente di esportare i dati testuali presenti nel Enovarex in "
                       "un foglio di lavoro di Microsoft Excel, che può essere aperto anche da qualsiasi altro "
                       "programma in grado di leggere i file in formato XLS."),
        QStringLiteral("Dopo aver aperto la finestra contenente la griglia dei dati, bisogna fare clic sull'icona di "
                       "Excel. Confermata l'esportazione, il file XLS viene scritto subito nella cartella del "
                       "programma; rispondendo Sì alla domanda che segue, il file viene aperto con il programma "
                       "associato."),
        QStringLiteral("A questo punto è sufficiente salvare il file sul proprio disco fisso assegnandogli un nome "
                       "qualsiasi. In questo modo la successiva esportazione, che sostituisce il file del programma, "
                       "non toccherà la copia salvata."),
        // The faithful export, a command added beside the XLS one.
        QStringLiteral(
            "Il pulsante Esporta in formato XLSX scrive tutte le schede del catalogo nel file "
            "Enovarex.xlsx, nella cartella del programma, in un foglio di lavoro chiamato Vini che Microsoft "
            "Excel 2007 e successivi, LibreOffice e gli altri fogli di calcolo aprono senza modificarne il "
            "contenuto: ogni cella conserva esattamente il testo della scheda, per cui un numero di "
            "telefono, un codice come 0012 o un testo che comincia con il segno di uguale non diventano mai "
            "numeri, date o formule. Il file contiene tutti i campi testuali della scheda, compresa "
            "l'Astringenza, e le modifiche fatte nella griglia; la riga delle intestazioni resta sempre "
            "visibile e offre i filtri automatici."),
    };
}

// Paragraphs on the commands added to the catalogue workspace beyond the overview's.
QStringList WorkspaceAdditions()
{
    // Three paragraphs appended after the overview slice in the workspace topic: CSV import, label
    // reading, and the cellar with its summary. Together with the 15 overview paragraphs the
    // workspace help has 18. The figures in the text, such as the 26 card fields offered per
    // column, are written out here and not derived from anything, so they have to be changed by
    // hand along with the commands they describe.
    return {
        QStringLiteral("Il pulsante Importa schede, accanto al cestino nell'elenco dei cataloghi, aggiunge al "
                       "catalogo selezionato le schede contenute in un file CSV salvato da Microsoft Excel, da "
                       "LibreOffice, da un programma di gestione della cantina o da qualsiasi altro foglio di "
                       "calcolo. La prima riga del file deve contenere le intestazioni delle colonne: ogni colonna "
                       "viene abbinata al campo della scheda che la sua intestazione nomina, in italiano, inglese, "
                       "francese, tedesco o spagnolo (per esempio Vino, Wine o Nombre per il nome del vino, Anno o "
                       "Vintage per l'annata, Gradazione o ABV per il grado alcolico), senza badare a maiuscole, "
                       "accenti, spazi e punteggiatura. Nella finestra di anteprima ogni colonna del file ha un menu "
                       "a tendina con i 26 campi della scheda: si può scegliere un altro campo, aggiungere la colonna "
                       "alle note (come \"Quantit\u00e0: 6\"), che \u00e8 la scelta proposta per le colonne che "
                       "non corrispondono a nessun campo, oppure ignorarla; l'anteprima si aggiorna subito. "
                       "L'anteprima mostra anche quante schede verranno aggiunte, le righe senza nome del vino o "
                       "senza produttore, che non vengono importate, le righe uguali a una scheda gi\u00e0 presente "
                       "nel catalogo (stesso nome, produttore e annata), che non vengono importate a meno di togliere "
                       "il segno di spunta, i valori che occupano pi\u00f9 righe del file (spesso una virgoletta "
                       "dimenticata), quanti valori verranno troncati o conterranno il carattere ? al posto dei "
                       "caratteri non ammessi, e le prime schede cos\u00ec come verranno salvate. Con Importa le "
                       "schede vengono aggiunte tutte insieme, con una barra di avanzamento; se qualcosa non va a buon "
                       "fine, o se si preme Annulla durante l'importazione, il catalogo resta esattamente "
                       "com'era."),
        QStringLiteral("Il pulsante Leggi etichetta, nell'angolo in basso a destra della foto, legge il testo "
                       "stampato sull'etichetta nella foto della scheda e propone i campi che vi riconosce: nome del "
                       "vino, produttore, designazione, nazione, regione e zona, cantina, annata e grado alcolico. La "
                       "lettura avviene sul computer, senza collegamento a Internet, può richiedere alcuni secondi e "
                       "si può interrompere con Annulla; per un buon risultato conviene una foto nitida, ben "
                       "illuminata e con l'etichetta inquadrata da vicino. Nella finestra che segue ogni testo letto "
                       "compare accanto a quello già presente nella scheda, con accanto quanto è sicura la lettura "
                       "(sicuro, probabile o incerto): sono già spuntati solo i testi sicuri dei campi ancora vuoti, "
                       "ogni testo proposto si può correggere, e premendo Applica i testi spuntati passano nella "
                       "scheda, dove vengono conservati premendo Salva, mentre Annulla lascia la scheda com'è. Sotto i "
                       "campi è riportato tutto il testo letto, da cui si possono copiare altre parti. Si leggono "
                       "bene le etichette frontali italiane, francesi, spagnole, portoghesi, tedesche, austriache e "
                       "dei principali paesi del Nuovo Mondo; una foto scattata con il telefono girato o con la "
                       "bottiglia coricata viene raddrizzata da sola. Conviene fotografare l'etichetta da vicino, "
                       "di fronte e senza riflessi, in modo che occupi buona parte della foto."),
        QStringLiteral("Il pulsante Cantina, nell'angolo in basso a sinistra della foto, apre la cantina della "
                       "scheda: quante bottiglie ci sono e dove si trovano (una posizione a testo libero, per esempio "
                       "\"Scaffale B, fila 3\"; quelle già usate si scelgono dall'elenco), il periodo ideale di "
                       "consumo e tutti i movimenti con il totale progressivo. Aggiungi acquisto registra le bottiglie "
                       "acquistate con il prezzo unitario, Preleva quelle tolte dalla cantina e Sposta quelle "
                       "cambiate di posizione; la nota ricorda l'occasione, il cliente o il motivo. Ogni movimento "
                       "viene salvato subito in un file accanto al catalogo, anche quando più copie del programma "
                       "lavorano sulla stessa cartella. Una scheda con bottiglie ne mostra il numero sopra la foto. "
                       "Il pulsante accanto, Riepilogo cantina (raggiungibile anche dall'elenco dei cataloghi), "
                       "elenca tutti i vini in cantina con i totali di bottiglie e di valore al prezzo d'acquisto: "
                       "un clic sull'intestazione ordina le colonne, il filtro cerca in tutte, Da bere ora mostra "
                       "i vini nel loro periodo di consumo, prima quelli che l'hanno già superato, e un doppio clic "
                       "apre la scheda del vino. L'elenco si stampa come elenco di cantina o come carta dei vini per "
                       "colore e regione, e si esporta in Excel in un foglio Cantina."),
    };
}

} // namespace

// Each named topic returns a title and its own list of paragraphs; the caller joins and shows
// them.
HelpTopicText HelpTopicContent(HelpTopic topic)
{
    // No default case, so every named topic has to return inside the switch.
    switch (topic) {
    case HelpTopic::Start:
        // The start topic shows the whole overview, all 23 paragraphs.
        return { QStringLiteral("Uno sguardo a Enovarex 3.0."), OverviewParagraphs() };
    // mid(4, 15) starts at index 4, paragraph 5, and takes 15 entries, indices 4 to 18, that is
    // paragraphs 5 to 19; with the 3 additions the topic has 18 paragraphs.
    case HelpTopic::Workspace:
        // Paragraphs 5 to 19 of the overview, then those of the commands added since.
        return { QStringLiteral("App Enovarex."), OverviewParagraphs().mid(4, 15) + WorkspaceAdditions() };
    case HelpTopic::Export:
        // The export topic shares nothing with the overview.
        return { QStringLiteral("Esportazione Enovarex in Microsoft Excel."), ExportParagraphs() };
    }
    // Reached only for a value outside the named topics; the result has an empty title and no
    // paragraphs, so the dialog opens blank.
    return {};
}

// Builds the single string the help dialog shows from a list of paragraphs.
QString JoinHelpParagraphs(const QStringList& paragraphs)
{
    // Separates paragraphs with a blank line in CR LF form: n paragraphs give n − 1 separators, a
    // single paragraph comes back unchanged and an empty list gives an empty string.
    return paragraphs.join(QStringLiteral("\r\n\r\n"));
}

// Builds the quoted path to the PDF manual that the help dialog hands to the shell opener.
QString ManualTarget(const QString& programFolder)
{
    // No separator is inserted, so `programFolder` must already end with one: "/prog/" gives
    // "/prog/Guida.pdf" inside quote marks, which keep a folder with spaces as one argument for
    // the shell opener.
    return QLatin1Char('"') + programFolder + QStringLiteral("Guida.pdf") + QLatin1Char('"');
}

// Builds a mailto link addressed to the support mail in the build settings, with a fixed subject
// and an opening line for the body.
QString SupportMailLink()
{
    // The address comes from the build settings as UTF-8; the subject and body follow as
    // "?subject=" and "&body=" query parts, in that order.
    return QStringLiteral("mailto:") + QString::fromUtf8(BuildSettings::SupportMail) + QStringLiteral("?subject=")
        + QStringLiteral("Software Enovarex 3.0") + QStringLiteral("&body=")
        + QStringLiteral("Salve, desidererei avere le seguenti informazioni sul software in oggetto:");
}
