#pragma once

#include <QFile>
#include <QString>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Header only, so the tests that use it need nothing more from the build.

// Fills the disk holding `folder` to its last byte at once, with a few large writes into a
// file of its own. Quick enough to land while a command is still writing, where
// SmallDisk::leaveFree starts from an empty filler and goes page by page.
class QuickFill
{
public:
    explicit QuickFill(const QString& folder)
        : filler_(QFile::encodeName(folder + QStringLiteral(".riempimento-rapido")))
    {
    }
    // Empty when the disk is full, otherwise why it is not. Safe to call on another thread.
    QString fill()
    {
        const int fd = ::open(filler_.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return QStringLiteral("filler: ") + QString::fromLocal8Bit(std::strerror(errno));
        const std::vector<char> block(1 << 20, 'x');
        QString why;
        for (;;) {
            if (::write(fd, block.data(), block.size()) >= 0)
                continue; // a short write is followed by the one that fails
            if (errno == EINTR)
                continue;
            if (errno != ENOSPC)
                why = QStringLiteral("filler: ") + QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        ::close(fd);
        struct statvfs st {
        };
        if (why.isEmpty() && (::statvfs(filler_.constData(), &st) != 0 || st.f_bavail != 0))
            why = QStringLiteral("the disk still has room after the filler");
        return why;
    }
    // Makes room again.
    void unfill() { ::unlink(filler_.constData()); }

private:
    QByteArray filler_;
};

// Runs `strike` on another thread once `moment` says the command got there: StrikeWhenGrown
// (Faults.h) for moments that are no one file's size, such as a temporary file whose name
// is not known in advance.
class StrikeWhen
{
public:
    StrikeWhen(std::function<bool()> moment, std::function<void()> strike)
        : thread_([this, moment = std::move(moment), strike = std::move(strike)] {
            while (!stop_ && !moment())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (!stop_) {
                strike();
                struck_ = true;
            }
        })
    {
    }
    ~StrikeWhen() { finish(); }
    StrikeWhen(const StrikeWhen&) = delete;
    StrikeWhen& operator=(const StrikeWhen&) = delete;
    // Waits for the strike (or gives up on it) and says whether it came.
    bool finish()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return struck_;
    }

private:
    std::atomic<bool> stop_ { false };
    std::atomic<bool> struck_ { false };
    std::thread thread_;
};
