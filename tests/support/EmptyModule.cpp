// A module that offers nothing but itself: what the module loader's test loads.
#include <QObject>
#include <QtPlugin>

class EmptyModule : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.enovarex.EmptyModule/1.0")
};

#include "EmptyModule.moc"
