#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// Text comparison that forgives what a text recogniser typically gets wrong on a label.
namespace LabelMatching
{

// A text reduced to what survives the recogniser's usual confusions: lower case, no
// accents, no blanks or punctuation, look-alikes merged (1 l I i -> i, 0 o -> o, 5 s -> s,
// rn -> m). Two spellings that a reader would call the same give the same skeleton.
struct Skeleton {
    QByteArray chars;
    QList<int> source; // for each char, its index in the text it was made from
    QList<bool> wordStart; // a word of the text begins at this char
    QList<bool> wordEnd;
};
Skeleton MakeSkeleton(QStringView text);
QByteArray SkeletonOf(QStringView text);

// Lower case without accents, one char for each char of `text`, so positions carry over.
QString Fold(QStringView text);

// A base letter without its accent (è -> e); other chars as they are.
QChar BaseLetter(QChar c);

// Levenshtein distance.
int EditDistance(QByteArrayView a, QByteArrayView b);

// The edits tolerated when looking for a skeleton of this length.
int AllowedErrors(qsizetype length);

struct Match {
    int start = 0; // first char, in skeleton chars
    int end = 0; // one past the last
    int distance = 0;
};

// The places where `pattern` (a skeleton of at most 64 chars) occurs in `text` with at most
// `maxErrors` edits, each beginning at the start and ending at the end of a word of the
// text. Overlapping places are reduced to the closest one.
QList<Match> FindApproximate(const Skeleton& text, QByteArrayView pattern, int maxErrors);

} // namespace LabelMatching
