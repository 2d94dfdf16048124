#!/usr/bin/env bash
# The manual of the build: a readable PDF of several pages holding the three help topics and
# the chapters of the newer commands.
set -euo pipefail
pdf="$1"

[ -s "$pdf" ] || { echo "manca il manuale: $pdf"; exit 1; }
info=$(pdfinfo "$pdf") || { echo "pdfinfo non riesce ad aprire $pdf"; exit 1; }
pages=$(printf '%s\n' "$info" | awk '/^Pages:/ {print $2}')
if [ -z "$pages" ] || [ "$pages" -le 1 ]; then
    echo "il manuale ha ${pages:-0} pagine"
    exit 1
fi

text=$(pdftotext -enc UTF-8 "$pdf" -)
status=0
for title in "Uno sguardo a Enovarex 3.0." "App Enovarex." "Esportazione Enovarex in Microsoft Excel."; do
    if ! grep -qF "$title" <<<"$text"; then
        echo "titolo assente nel manuale: $title"
        status=1
    fi
done
# The newer commands have their chapters.
for chapter in "Leggere l'etichetta" "l'importazione CSV" "Il formato .xlsx." "La cantina: bottiglie, posizioni"; do
    if ! grep -qF "$chapter" <<<"$text"; then
        echo "capitolo assente nel manuale: $chapter"
        status=1
    fi
done
# What folds in a search: only A to Z, and the manual says so.
if grep -qi "Maiuscole e minuscole non contano\." <<<"$text" || ! grep -qF "da A a Z" <<<"$text"; then
    echo "il manuale non dice quali lettere non distinguono maiuscole e minuscole"
    status=1
fi
echo "Guida.pdf: $pages pagine"
exit $status
