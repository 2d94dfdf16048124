#include "editor/CameraSource.h"

// Placeholder until the Qt Multimedia source lands: no camera.
std::unique_ptr<CameraSource> CreateSystemCameraSource() { return nullptr; }
