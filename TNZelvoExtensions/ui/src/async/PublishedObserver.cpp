#include "TNZelvoExtensionsUI/PublishedObserver.h"

#include <QThread>

namespace TNZelvoExtensionsUI::detail {

ObservationHolder::ObservationHolder(QObject& receiver) : QObject(&receiver) { }

// Ends the subscription before QObject's destructor discards the calls still queued to this object.
ObservationHolder::~ObservationHolder() = default;

void ObservationHolder::deliver(std::function<void()> call)
{
    if (QThread::currentThread() == thread())
        call();
    else
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

}
