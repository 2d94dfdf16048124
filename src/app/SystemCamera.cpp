#include "app/SystemCamera.h"

#include "app/camera/CameraModule.h"
#include "base/ModuleLoader.h"

#include <QDir>

namespace
{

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

Result<std::unique_ptr<CameraSource>> OpenSystemCamera(const QString& moduleFolder)
{
    const QString name = QStringLiteral("enovarex_camera");
    const Result<QObject*> loaded = LoadModule(name, moduleFolder);
    if (!loaded)
        return Failure { loaded.error() };
    auto* module = qobject_cast<CameraModule*>(loaded.value());
    if (!module)
        return Failure { QStringLiteral("Il file non offre la webcam: ")
                         + QDir::toNativeSeparators(ModulePath(name, moduleFolder)) };
    auto source = std::make_unique<SystemCameraSource>();
    CameraSource* announce = source.get();
    std::unique_ptr<CameraDevice> device = module->openDefaultCamera([announce] { Q_EMIT announce->frameReady(); });
    if (!device)
        return std::unique_ptr<CameraSource>(); // no camera on this system
    source->take(std::move(device));
    return std::unique_ptr<CameraSource>(std::move(source));
}
