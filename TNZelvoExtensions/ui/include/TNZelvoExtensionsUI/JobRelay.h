#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace TNZelvoExtensionsUI {

/// Carries jobs from any thread to this object's thread: each runs there at a later turn of its event loop,
/// in the order posted, never inside post(). Jobs still queued when the relay is destroyed never run, so a
/// relay owned by (or a child of) the object its jobs use stops them with it.
///
/// Every hand-off of work to the GUI thread goes through a relay rather than QMetaObject::invokeMethod with a
/// functor: the jobs wait behind a std::mutex, which ThreadSanitizer sees, while the event that wakes the
/// relay carries nothing and is allocated inside Qt. A functor queued through Qt is made and freed in our code
/// on either side of Qt's own locks, which the sanitizer cannot see, so every such hand-off would read as a race.
class JobRelay : public QObject {
public:
    using Job = std::function<void()>;

    explicit JobRelay(QObject* parent = nullptr);
    ~JobRelay() override;

    /// Any thread. The caller keeps the relay alive for the length of the call.
    void post(Job job);

protected:
    void customEvent(QEvent* event) override;

private:
    std::mutex mutex_;
    std::deque<Job> jobs_;
};

/// Posts `job` to a relay on the Qt application object's thread, from any thread. The relay is made with each
/// application object (on its thread) and destroyed with it, dropping the jobs still queued. Gives back false
/// (and drops the job) when there is no application object, or it was made before this library was loaded.
bool postToApplicationThread(JobRelay::Job job);

}
