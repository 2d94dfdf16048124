#pragma once

#include "ui/CameraSource.h"

#include <QString>
#include <memory>

// The system's default camera, through the camera module in `moduleFolder` (the program
// folder when empty); null when the module is missing or the system has no camera.
std::unique_ptr<CameraSource> OpenSystemCamera(const QString& moduleFolder = QString());
