#include "JobRelay.h"

#include <QCoreApplication>
#include <QEvent>

namespace QZOutlineView {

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

JobRelay::~JobRelay()
{
    // Freed outside the lock: a job's captures may post again as they go.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(jobs_);
    }
}

void JobRelay::post(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    QCoreApplication::postEvent(this, wakeUp());
}

void JobRelay::customEvent(QEvent*)
{
    std::function<void()> job;
    {
        std::lock_guard lock(mutex_);
        if (jobs_.empty())
            return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
    }
    job();
}

}
