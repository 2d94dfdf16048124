#include "app/SystemCamera.h"

#include "app/camera/CameraModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

namespace
{

// Loaded on first use, then kept for the rest of the run.
CameraModule* cameraModule(const QString& folder)
{
    static QHash<QString, CameraModule*> loaded;
    const auto known = loaded.constFind(folder);
    if (known != loaded.constEnd())
        return *known;
    QPluginLoader loader(QDir(folder).filePath(QStringLiteral("enovarex_camera")));
    auto* module = qobject_cast<CameraModule*>(loader.instance());
    loaded.insert(folder, module);
    return module;
}

// The camera as the webcam window uses it: the module's device, its frames announced
// as frameReady().
class SystemCameraSource : public CameraSource
{
public:
    bool switchOn() override { return device_->switchOn(); }
    void switchOff() override { device_->switchOff(); }
    bool isOn() const override { return device_->isOn(); }
    QImage latestFrame() const override { return device_->latestFrame(); }

    // The source exists before the device, which announces its frames to it.
    void take(std::unique_ptr<CameraDevice> device) { device_ = std::move(device); }

private:
    std::unique_ptr<CameraDevice> device_;
};

} // namespace

std::unique_ptr<CameraSource> OpenSystemCamera(const QString& moduleFolder)
{
    CameraModule* module = cameraModule(moduleFolder.isEmpty() ? QCoreApplication::applicationDirPath() : moduleFolder);
    if (!module)
        return nullptr;
    auto source = std::make_unique<SystemCameraSource>();
    CameraSource* announce = source.get();
    std::unique_ptr<CameraDevice> device = module->openDefaultCamera([announce] { Q_EMIT announce->frameReady(); });
    if (!device)
        return nullptr;
    source->take(std::move(device));
    return source;
}
