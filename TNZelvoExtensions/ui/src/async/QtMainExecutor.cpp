/*
 * Sends jobs to the thread of the Qt application object through the application-wide relay and
 * registers an instance as the platform's main executor. install() has to be called on that
 * thread, because it also marks the calling thread as the main one.
 */
#include "TNZelvoExtensionsUI/QtMainExecutor.h"

#include "TNZelvoExtensionsUI/JobRelay.h"

#include "Platform/MainExecutor.h"

#include <QCoreApplication>
#include <QThread>

#include <stdexcept>

namespace TNZelvoExtensionsUI {

void QtMainExecutor::execute(Job job)
{
    bool posted = postToApplicationThread([job = std::move(job)] {
        Platform::markMainThread(true);
        job();
    });
    // False means the job was dropped unrun, which the caller learns from the exception.
    if (!posted)
        throw std::logic_error("QtMainExecutor: no Qt application object to run the job on");
}

std::shared_ptr<QtMainExecutor> QtMainExecutor::install()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        throw std::logic_error("QtMainExecutor::install: call on the thread of the Qt application object");
    auto executor = std::make_shared<QtMainExecutor>();
    Platform::setMainExecutor(executor);
    Platform::markMainThread(true);
    return executor;
}

}
