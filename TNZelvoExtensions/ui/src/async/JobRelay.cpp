#include "TNZelvoExtensionsUI/JobRelay.h"

#include <QCoreApplication>
#include <QEvent>

namespace TNZelvoExtensionsUI {

namespace {

// The wake-up is a copy Qt makes of this event, so it is allocated (and later freed) inside Qt: the sanitizer
// then sees no write of ours to it on the sender that a reader on the receiving thread (an application-wide
// event filter, say) would race with. Only the relay's own mutex carries our data across.
QEvent* wakeUp()
{
    static const QEvent model(QEvent::User);
    return model.clone();
}

}

JobRelay::JobRelay(QObject* parent) : QObject(parent) { }

// The queued jobs are dropped unrun; Qt discards their events with the object.
JobRelay::~JobRelay()
{
    // Freed outside the lock: a job's captures may post again as they go.
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(jobs_);
    }
}

void JobRelay::post(Job job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    // One event per job, so the jobs interleave with the thread's other posted events as queued calls did.
    QCoreApplication::postEvent(this, wakeUp());
}

void JobRelay::customEvent(QEvent*)
{
    Job job;
    {
        std::lock_guard lock(mutex_);
        if (jobs_.empty())
            return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
    }
    job();
}

namespace {

std::mutex applicationRelayMutex;
JobRelay* applicationRelay = nullptr;

// Runs on the application object's thread as the object is destroyed.
void dropApplicationRelay()
{
    JobRelay* relay = nullptr;
    {
        std::lock_guard lock(applicationRelayMutex);
        relay = std::exchange(applicationRelay, nullptr);
    }
    // Deleted outside the lock: the jobs it drops may post to this thread as they are freed (and find no relay).
    delete relay;
}

void makeApplicationRelay()
{
    std::lock_guard lock(applicationRelayMutex);
    if (applicationRelay)
        return;
    // Made on the application object's thread, the one that runs its jobs: a relay made on a sender's thread
    // would reach it only through Qt's event queue, which the sanitizer cannot see. No parent, so the
    // application's post routine destroys it while the application object still stands.
    applicationRelay = new JobRelay;
    qAddPostRoutine(dropApplicationRelay);
}

}

// Called as each application object is made, on its thread.
Q_COREAPP_STARTUP_FUNCTION(makeApplicationRelay)

bool postToApplicationThread(JobRelay::Job job)
{
    std::lock_guard lock(applicationRelayMutex);
    if (!QCoreApplication::instance() || !applicationRelay)
        return false;
    applicationRelay->post(std::move(job));
    return true;
}

}
