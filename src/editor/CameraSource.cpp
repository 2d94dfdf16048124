/*
 * Loads the camera module library on first use and wraps its C-style interface in a CameraSource.
 * cameraApi searches the application folder and, if configured, a build folder, and keeps the
 * first library whose interface reports the expected version. The static initialiser runs once, so
 * a module that is missing stays missing for the rest of the run. CreateSystemCameraSource makes
 * the source before the camera and passes the module the source pointer, used for frame callbacks
 * that emit frameReady. Destroying the source destroys its camera.
 */
#include "editor/CameraSource.h"

#include "editor/camera/CameraModuleApi.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace
{

// The camera module's interface, loaded on first use; null when the module is missing.
const EnovarexCameraApi* cameraApi()
{
    static const EnovarexCameraApi* api = []() -> const EnovarexCameraApi* {
        QStringList folders { QCoreApplication::applicationDirPath() };
#ifdef ENOVAREX_CAMERA_BUILD_DIR
        folders << QStringLiteral(ENOVAREX_CAMERA_BUILD_DIR);
#endif
        for (const QString& folder : folders) {
            QLibrary library(folder + QDir::separator() + QStringLiteral("enovarex_camera"));
            if (!library.load())
                continue;
            // A library without the symbol, without an interface or with another version is
            // unloaded, and the next folder is tried.
            auto function = reinterpret_cast<EnovarexCameraApiFunction>(library.resolve(EnovarexCameraApiSymbol));
            const EnovarexCameraApi* found = function ? function() : nullptr;
            if (found && found->version == EnovarexCameraApiVersion)
                return found; // the library stays loaded for the rest of the run
            library.unload();
        }
        return nullptr;
    }();
    return api;
}

class SystemCameraSource : public CameraSource
{
public:
    SystemCameraSource(const EnovarexCameraApi* api, void* camera)
        : api_(api)
        , camera_(camera)
    {
    }
    ~SystemCameraSource() override
    {
        if (camera_)
            api_->destroy(camera_);
    }

    // user is the pointer that CreateSystemCameraSource passed to create, which is the source
    // itself.
    static void notify(void* user) { Q_EMIT static_cast<SystemCameraSource*>(user)->frameReady(); }

    bool switchOn() override { return api_->switchOn(camera_) != 0; }
    void switchOff() override { api_->switchOff(camera_); }
    bool isOn() const override { return api_->isOn(camera_) != 0; }
    QImage latestFrame() const override
    {
        QImage frame;
        api_->latestFrame(camera_, &frame);
        return frame;
    }

    void setCamera(void* camera) { camera_ = camera; }

private:
    const EnovarexCameraApi* api_;
    void* camera_;
};

} // namespace

std::unique_ptr<CameraSource> CreateSystemCameraSource()
{
    const EnovarexCameraApi* api = cameraApi();
    if (!api)
        return nullptr;
    // The module calls back with the source itself, so the source exists before the camera.
    auto source = std::make_unique<SystemCameraSource>(api, nullptr);
    void* camera = api->create(&SystemCameraSource::notify, source.get());
    // The source is dropped here with camera_ still null, so its destructor calls no destroy.
    if (!camera)
        return nullptr;
    source->setCamera(camera);
    return source;
}
