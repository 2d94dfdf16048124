#pragma once

// The widgets and helpers the windows share, in one include: pictures, placement, field
// behaviour and the shared look.

#include "ui/FieldBehaviour.h"
#include "ui/Pictures.h"
#include "ui/Placement.h"
#include "ui/WindowLook.h"

#include <QLabel>
