#pragma once

#include "base/Result.h"
#include "ui/CameraSource.h"

#include <QString>
#include <memory>

// The system's default camera, through the camera module in `moduleFolder` (the program
// folder when empty): null when the system has no camera; a failure, with the loader's
// description, when the module is missing or cannot be loaded.
Result<std::unique_ptr<CameraSource>> OpenSystemCamera(const QString& moduleFolder = QString());
