#include "assets/Assets.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE has to be used outside any namespace.
static void InitQuarxImages() { Q_INIT_RESOURCE(quarx_images); }

void qx::InitAssets() { InitQuarxImages(); }
