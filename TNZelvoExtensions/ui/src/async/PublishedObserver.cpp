#include "TNZelvoExtensionsUI/PublishedObserver.h"

#include <QThread>

namespace TNZelvoExtensionsUI::detail {

ObservationHolder::ObservationHolder(QObject& receiver) : JobRelay(&receiver) { }

// Ends the subscription before the relay drops the calls still queued.
ObservationHolder::~ObservationHolder() = default;

void ObservationHolder::deliver(std::function<void()> call)
{
    if (QThread::currentThread() == thread())
        call();
    else
        post(std::move(call));
}

}
