/*
 * Stores each job before posting its event and takes one job per event, so events and jobs stay
 * paired and the queue keeps the order of posting.
 */
#include "JobRelay.h"

#include <QCoreApplication>
#include <QEvent>

namespace QZDroplex {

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
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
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
    // Runs with the mutex released, so a job may itself call post() on this relay without
    // deadlocking.
    job();
}

}
