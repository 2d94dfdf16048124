#pragma once

// The camera module's plain interface. Qt Multimedia and its many libraries are loaded
// only when the webcam is first used, so the program starts without them.

class QImage;

extern "C" {

struct EnovarexCameraApi {
    int version;
    // A handle on the system's default camera, or null when there is none. `notify` is
    // called on a capture thread for every frame kept; it must not wait for other threads.
    void* (*create)(void (*notify)(void* user), void* user);
    int (*switchOn)(void* camera);
    // Returns only when no further notify can be called.
    void (*switchOff)(void* camera);
    int (*isOn)(void* camera);
    void (*latestFrame)(void* camera, QImage* out);
    void (*destroy)(void* camera);
};

inline constexpr int EnovarexCameraApiVersion = 1;
inline constexpr const char* EnovarexCameraApiSymbol = "enovarex_camera_api";
typedef const EnovarexCameraApi* (*EnovarexCameraApiFunction)();
}
