#pragma once

#include "base/Result.h"

#include <QString>

class QObject;

// The program's modules: Qt plugins beside the program (the camera, the text recognition)
// that pull in large libraries, loaded at their first use so start-up does not pay for them.
// A module once loaded stays loaded for the rest of the run and is unloaded with the
// application, before the libraries' own clean-up; one that is missing or fails to load is
// looked for again at the next use. Safe to call from any thread.

// The file of module `name` ("enovarex_ocr") in `folder`, the program's folder when empty.
QString ModulePath(const QString& name, const QString& folder = QString());

// The root object of module `name` in `folder` (see ModulePath), which belongs to the
// application's thread. Fails when the file is missing ("File non trovato: " and its path)
// or cannot be loaded (the loader's own description).
Result<QObject*> LoadModule(const QString& name, const QString& folder = QString());
