#pragma once

#include "storage/WineRecord.h"

#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

// The widget of type T named `name` inside `root`. Windows keep their widgets to
// themselves; tests reach them by object name, as a screen reader or a script does. A name
// that matches nothing stops the test program at once, saying what was missing.
template <typename T> T* Child(const QObject& root, const char* name)
{
    T* child = root.findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("%s has no %s named %s", qPrintable(root.objectName()), T::staticMetaObject.className(), name);
    return child;
}

// The card window's field for a stored text field: "txt" and the field table's name.
inline QLineEdit* CardField(const QObject& card, Field field)
{
    const QByteArray name = QByteArrayLiteral("txt") + fieldInfo(field).name;
    return Child<QLineEdit>(card, name.constData());
}

// The card window's 26 text fields, in stored order.
inline QList<QLineEdit*> CardFields(const QObject& card)
{
    QList<QLineEdit*> fields;
    for (int i = 0; i < TextFieldCount; ++i)
        fields.append(CardField(card, fieldAt(i)));
    return fields;
}
