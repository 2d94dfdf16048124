#pragma once

#include "base/Result.h"

#include <functional>

class QPagedPaintDevice;
class QPrinter;

// Prints with the printer as its dialog left it. When the printer writes a PDF file, the
// file is written here, through the whole-file replacement, because QPrinter says nothing
// when its file cannot be written. `draw` paints every page on the device it is given and
// returns false when it could not paint.
Status PrintPages(QPrinter& printer, const std::function<bool(QPagedPaintDevice& device)>& draw);
