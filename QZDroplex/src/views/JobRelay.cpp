#include "JobRelay.h"

#include <QCoreApplication>
#include <QEvent>

namespace QZDroplex {

JobRelay::~JobRelay()
{
    std::lock_guard lock(mutex_);
    jobs_.clear();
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
    job();
}

}
