/*
 * Sets the wait cursor for a WaitCursor's lifetime, and installs a store observer that sets it
 * while a lock is waited for.
 */
#include "ui/WaitCursor.h"

#include "storage/CatalogueStore.h"

#include <QCursor>
#include <QGuiApplication>

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

void ShowWaitCursorDuringLockWaits()
{
    CatalogueStore::SetLockWaitObserver([](bool waiting) {
        if (waiting)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
}
